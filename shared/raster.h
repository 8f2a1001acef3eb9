// Software drawing primitives on SDL surfaces: antialiased rounded rectangles (filled and
// outlined), translucent veils and alpha-blended images. They work on any 32-bit RGB
// format through the surface's own masks, clip to the surface's clip rectangle, and lock
// the surface themselves where SDL requires it.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/geometry.h"

// Fills `rect` with `color`, its corners rounded with `radius` and smoothed by the exact
// area each corner pixel shares with the shape. A radius above half the shorter side is
// taken as that half; radius 0 gives a plain rectangle. Pixels outside `rect` are never
// touched. An empty rectangle draws nothing.
void fill_rounded_rect(SDL_Surface* surface, Rect rect, Color color, int radius);

// Draws the outline of the same rounded shape, `width` pixels thick and lying inside
// `rect`: its outer edge is the rectangle's edge, its inner edge the rectangle inset by
// `width` with radius max(0, radius - width). The inside is left untouched. A width of
// zero or less draws nothing; a width that meets in the middle fills the shape.
void stroke_rounded_rect(SDL_Surface* surface, Rect rect, Color color, int width, int radius);

// Blends `color` at `alpha` (0 transparent, 255 opaque) over every pixel of `rect`.
void blend_rect(SDL_Surface* surface, Rect rect, Color color, std::uint8_t alpha);

// Draws `image` with its top-left corner at `top_left`, blended by the image's alpha
// where it has one (the image's blend mode is set to SDL_BLENDMODE_BLEND). A null image
// draws nothing, so a failed text rendering can be passed straight in.
void blit_image(SDL_Surface* surface, SDL_Surface* image, Point top_left);
