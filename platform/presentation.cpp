// Placing, copying or scaling the logical picture into a window, and the inverse mapping
// of window positions, in 64-bit integer arithmetic.
#include "platform/presentation.h"

#include <algorithm>
#include <cstdint>

#include "platform/sdl_handles.h"

namespace {

// `value * numerator / denominator` rounded to the nearest whole number (halves up), for
// non-negative values and a positive denominator.
int scaled_round(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  return static_cast<int>((2 * value * numerator + denominator) / (2 * denominator));
}

void fill(SDL_Surface* target, Rect area, Uint32 color) {
  if (area.width <= 0 || area.height <= 0) return;
  const SDL_Rect rect{area.x, area.y, area.width, area.height};
  SDL_FillRect(target, &rect, color);
}

}  // namespace

Rect place_picture(int window_width, int window_height, int picture_width, int picture_height,
                   bool fit) {
  const Rect own{0, 0, picture_width, picture_height};
  if (window_width <= 0 || window_height <= 0 || picture_width <= 0 || picture_height <= 0) {
    return own;
  }
  if (!fit && window_width >= picture_width && window_height >= picture_height) return own;
  // The scale is window / picture along the tighter direction; the other side follows it.
  int width = window_width;
  int height = window_height;
  if (std::int64_t{window_width} * picture_height <= std::int64_t{window_height} * picture_width) {
    height = std::max(1, std::min(window_height, scaled_round(picture_height, window_width, picture_width)));
  } else {
    width = std::max(1, std::min(window_width, scaled_round(picture_width, window_height, picture_height)));
  }
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

std::optional<Point> window_to_picture(Point point, Rect placed, int picture_width,
                                       int picture_height) {
  if (!placed.contains(point) || picture_width <= 0 || picture_height <= 0) return std::nullopt;
  // The picture pixel whose scaled cell holds the window pixel's centre.
  const auto back = [](int offset, int placed_extent, int picture_extent) {
    const std::int64_t at = (2 * std::int64_t{offset} + 1) * picture_extent / (2 * std::int64_t{placed_extent});
    return static_cast<int>(std::clamp<std::int64_t>(at, 0, picture_extent - 1));
  };
  return Point{back(point.x - placed.x, placed.width, picture_width),
               back(point.y - placed.y, placed.height, picture_height)};
}

bool present_picture(SDL_Surface* picture, SDL_Surface* target, Rect placed, Color margin) {
  if (picture == nullptr || target == nullptr) return false;
  const Uint32 margin_value = SDL_MapRGB(target->format, margin.r, margin.g, margin.b);
  // The margin: the bands above and below the picture, then beside it.
  fill(target, {0, 0, target->w, placed.y}, margin_value);
  fill(target, {0, placed.bottom(), target->w, target->h - placed.bottom()}, margin_value);
  fill(target, {0, placed.y, placed.x, placed.height}, margin_value);
  fill(target, {placed.right(), placed.y, target->w - placed.right(), placed.height}, margin_value);

  SDL_Rect destination{placed.x, placed.y, placed.width, placed.height};
  if (placed.width == picture->w && placed.height == picture->h) {
    // A plain copy (row by row when the formats agree); the picture is opaque.
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    return SDL_BlitSurface(picture, nullptr, target, &destination) == 0;
  }
  if (picture->format->format == target->format->format) {
    return SDL_SoftStretchLinear(picture, nullptr, target, &destination) == 0;
  }
  // Smooth scaling needs one format on both sides: scale in the picture's, then convert.
  SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, placed.width, placed.height, 32,
                                                   picture->format->format));
  if (!scaled || SDL_SoftStretchLinear(picture, nullptr, scaled.get(), nullptr) != 0) return false;
  SDL_SetSurfaceBlendMode(scaled.get(), SDL_BLENDMODE_NONE);
  return SDL_BlitSurface(scaled.get(), nullptr, target, &destination) == 0;
}
