// Keyboard focus among rectangles on the screen: the arrow keys move an index through a
// list of rectangles by their centres, and the focus ring is drawn around the focused
// one. Knows nothing of the game; free functions only.
#pragma once

#include <SDL.h>

#include <optional>
#include <span>

#include "platform/geometry.h"

// The index the focus moves to from `current_index` (absent or out of range counts as 0)
// when `key` (SDLK_LEFT, SDLK_RIGHT, SDLK_UP or SDLK_DOWN) is pressed: the nearest
// rectangle strictly in that direction, or, when there is none, the rectangle on the
// extreme line in that direction closest across. 0 for an empty list.
int move_rect_focus(std::span<const Rect> rects, std::optional<int> current_index, SDL_Keycode key);

// Draws the focus ring around an item: an outline `width` thick in `color` inside
// focus_ring_rect(rect, padding) with corner radius focus_ring_radius(ring, radius).
// Nothing is filled, so the item stays visible.
void draw_rect_focus(SDL_Surface* screen, Rect rect, Color color, int padding = 6, int width = 4,
                     int radius = 18);
// The same ring with an edge `edge_width` thick in `edge_color` just outside it, following
// its corners: a dark edge lets a light ring stand out on light grounds. The ring itself
// keeps its place, size and colour.
void draw_rect_focus(SDL_Surface* screen, Rect rect, Color color, Color edge_color,
                     int edge_width = 2, int padding = 6, int width = 4, int radius = 18);

// The item's rectangle grown by `padding` on every side.
Rect focus_ring_rect(Rect rect, int padding = 6);
// max(8, min(radius, ring width / 2, ring height / 2)), halves rounded down.
int focus_ring_radius(Rect ring, int radius = 18);
