// How the finished picture of the logical screen reaches a window of any size: where it is
// placed (at its own size in the top-left corner, or scaled to fit and centred), copying or
// scaling it there with the rest of the window in a margin colour, and mapping a window
// position back onto the picture.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/geometry.h"

// Where a picture of `picture_width` x `picture_height` lies in a window of
// `window_width` x `window_height`, in window pixels. With `fit` (full screen), or when the
// window is smaller than the picture in either direction, the picture is scaled to the
// largest size that fits, keeping its shape, and centred (halves rounded down); otherwise
// it keeps its own size in the top-left corner. A window without area gives the picture's
// own rectangle.
Rect place_picture(int window_width, int window_height, int picture_width, int picture_height,
                   bool fit);

// The picture position shown at window position `point` when the picture of the given size
// is drawn into `placed`; absent on the margin outside `placed`.
std::optional<Point> window_to_picture(Point point, Rect placed, int picture_width,
                                       int picture_height);

// Shows `picture` in `target` at `placed` (copied when the sizes agree, smoothly scaled when
// they do not) and fills the rest of `target` with `margin`. Gives false when SDL fails.
bool present_picture(SDL_Surface* picture, SDL_Surface* target, Rect placed, Color margin);
