// Rounded rectangles, veils and image blits drawn in software. Straight parts of a shape
// are filled with SDL_FillRect spans; only the corner squares are painted pixel by pixel,
// each with the exact area the pixel shares with the rounded shape as its opacity.
#include "shared/raster.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace {

// Reads and writes the pixels of a 32-bit RGB surface through its format's masks, holding
// the surface's lock for its lifetime where SDL requires one.
class PixelAccess {
 public:
  explicit PixelAccess(SDL_Surface* surface) : surface_(surface) {
    const SDL_PixelFormat* format = surface->format;
    assert(format->BytesPerPixel == 4 && "the drawing primitives need a 32-bit surface");
    const bool whole_bytes = format->Rloss == 0 && format->Gloss == 0 && format->Bloss == 0 &&
                             format->Rshift % 8 == 0 && format->Gshift % 8 == 0 &&
                             format->Bshift % 8 == 0;
    assert(whole_bytes && "the drawing primitives need 8-bit colour channels on byte boundaries");
    if (format->BytesPerPixel != 4 || !whole_bytes) return;
    if (SDL_MUSTLOCK(surface)) {
      if (SDL_LockSurface(surface) != 0) return;
      locked_ = true;
    }
    usable_ = surface->pixels != nullptr;
  }
  ~PixelAccess() {
    if (locked_) SDL_UnlockSurface(surface_);
  }
  PixelAccess(const PixelAccess&) = delete;
  PixelAccess& operator=(const PixelAccess&) = delete;

  // False when the surface's format is unsupported or its pixels cannot be reached.
  bool usable() const { return usable_; }
  const SDL_Rect& clip() const { return surface_->clip_rect; }

  // The pixel value of an opaque colour (alpha bits, where the format has them, all set).
  Uint32 map(Color c) const {
    const SDL_PixelFormat* f = surface_->format;
    return (Uint32{c.r} << f->Rshift) | (Uint32{c.g} << f->Gshift) | (Uint32{c.b} << f->Bshift) |
           f->Amask;
  }

  // Fills `area` (clipped by SDL to the clip rectangle) with an opaque colour.
  void fill(Rect area, Color c) const {
    if (area.width <= 0 || area.height <= 0) return;
    const SDL_Rect r{area.x, area.y, area.width, area.height};
    SDL_FillRect(surface_, &r, map(c));
  }

  // Blends the opaque pixel value `over` (from map) onto the pixel at (x, y) with opacity
  // `alpha` / 255. The caller has clipped (x, y) to the clip rectangle.
  void blend(int x, int y, Uint32 over, unsigned alpha) const {
    Uint32* pixel = address(x, y);
    *pixel = alpha >= 255 ? over : mixed(over, *pixel, alpha);
  }

  // Blends `over` onto the `count` pixels from (x, y) rightward.
  void blend_span(int x, int y, int count, Uint32 over, unsigned alpha) const {
    Uint32* pixel = address(x, y);
    for (int i = 0; i < count; ++i) pixel[i] = mixed(over, pixel[i], alpha);
  }

 private:
  // Every channel of a 32-bit format with 8 bits per channel is a whole byte, so all four
  // are mixed at once, two per 16-bit lane: round((over * alpha + under * (255 - alpha))
  // / 255) per byte. The colour bits come out of the mix, the alpha bits are set opaque.
  Uint32 mixed(Uint32 over, Uint32 under, unsigned alpha) const {
    constexpr Uint32 LANES = 0x00FF00FF;
    const unsigned inverse = 255 - alpha;
    Uint32 even = (over & LANES) * alpha + (under & LANES) * inverse + 0x00800080;
    even = ((even + ((even >> 8) & LANES)) >> 8) & LANES;
    Uint32 odd = ((over >> 8) & LANES) * alpha + ((under >> 8) & LANES) * inverse + 0x00800080;
    odd = (odd + ((odd >> 8) & LANES)) & ~LANES;
    const SDL_PixelFormat* f = surface_->format;
    return ((even | odd) & (f->Rmask | f->Gmask | f->Bmask)) | f->Amask;
  }

  Uint32* address(int x, int y) const {
    auto* row = static_cast<Uint8*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    return reinterpret_cast<Uint32*>(row) + x;
  }

  SDL_Surface* surface_;
  bool locked_ = false;
  bool usable_ = false;
};

// `area` cut down to the clip rectangle; empty when they do not meet.
Rect clipped(Rect area, const SDL_Rect& clip) {
  const int left = std::max(area.x, clip.x);
  const int top = std::max(area.y, clip.y);
  const int right = std::min(area.right(), clip.x + clip.w);
  const int bottom = std::min(area.bottom(), clip.y + clip.h);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// A rectangle with rounded corners; the radius is at most half the shorter side.
struct RoundedShape {
  Rect rect;
  int radius = 0;
};

RoundedShape make_shape(Rect rect, int radius) {
  const int limit = std::max(0, std::min(rect.width, rect.height) / 2);
  return {rect, std::clamp(radius, 0, limit)};
}

// Integral of sqrt(r² − t²) dt from 0 to a, for 0 <= a <= r.
double arc_integral(double r, double a) {
  const double ratio = std::clamp(a / r, -1.0, 1.0);
  return 0.5 * (a * std::sqrt(std::max(0.0, r * r - a * a)) + r * r * std::asin(ratio));
}

// Area of the unit cell [a0, a0 + 1] × [b0, b0 + 1] (a0, b0 >= 0) that lies inside the
// disc of radius r about the origin.
double cell_in_disc(double r, double a0, double b0) {
  if (a0 * a0 + b0 * b0 >= r * r) return 0.0;
  if ((a0 + 1) * (a0 + 1) + (b0 + 1) * (b0 + 1) <= r * r) return 1.0;
  const double lo = a0;
  const double hi = std::min(a0 + 1, r);
  // Columns left of a_full reach above the cell; columns right of a_none stay below it.
  const double a_full = (b0 + 1 < r) ? std::sqrt(r * r - (b0 + 1) * (b0 + 1)) : 0.0;
  const double a_none = std::sqrt(r * r - b0 * b0);
  double area = 0.0;
  const double full_hi = std::min(hi, a_full);
  if (full_hi > lo) area += full_hi - lo;
  const double part_lo = std::max(lo, a_full);
  const double part_hi = std::min(hi, a_none);
  if (part_hi > part_lo) {
    area += arc_integral(r, part_hi) - arc_integral(r, part_lo) - b0 * (part_hi - part_lo);
  }
  return std::clamp(area, 0.0, 1.0);
}

// Share of the pixel (px, py) covered by the shape, from 0 to 1.
double coverage(const RoundedShape& shape, int px, int py) {
  const Rect& r = shape.rect;
  if (!r.contains({px, py})) return 0.0;
  const int radius = shape.radius;
  if (radius == 0) return 1.0;
  // Distances of the pixel's near edges from the corner circle's centre, per axis.
  int a0 = 0;
  if (px < r.x + radius) {
    a0 = r.x + radius - px - 1;
  } else if (px >= r.right() - radius) {
    a0 = px - (r.right() - radius);
  } else {
    return 1.0;
  }
  int b0 = 0;
  if (py < r.y + radius) {
    b0 = r.y + radius - py - 1;
  } else if (py >= r.bottom() - radius) {
    b0 = py - (r.bottom() - radius);
  } else {
    return 1.0;
  }
  return cell_in_disc(radius, a0, b0);
}

// Paints every pixel of `area` with `color` at the opacity `cover(x, y)` gives.
template <class Cover>
void paint_cells(const PixelAccess& pixels, Rect area, Color color, Cover cover) {
  const Rect visible = clipped(area, pixels.clip());
  const Uint32 value = pixels.map(color);
  for (int y = visible.y; y < visible.bottom(); ++y) {
    for (int x = visible.x; x < visible.right(); ++x) {
      const long alpha = std::lround(std::clamp(cover(x, y), 0.0, 1.0) * 255.0);
      if (alpha > 0) pixels.blend(x, y, value, static_cast<unsigned>(alpha));
    }
  }
}

// The four squares of side `size` in the corners of `rect`.
void corner_squares(Rect rect, int size, Rect out[4]) {
  out[0] = {rect.x, rect.y, size, size};
  out[1] = {rect.right() - size, rect.y, size, size};
  out[2] = {rect.x, rect.bottom() - size, size, size};
  out[3] = {rect.right() - size, rect.bottom() - size, size, size};
}

}  // namespace

void fill_rounded_rect(SDL_Surface* surface, Rect rect, Color color, int radius) {
  assert(surface != nullptr && "fill_rounded_rect needs a surface to draw on");
  if (surface == nullptr || rect.width <= 0 || rect.height <= 0) return;
  const PixelAccess pixels(surface);
  if (!pixels.usable()) return;
  const RoundedShape shape = make_shape(rect, radius);
  const int r = shape.radius;
  pixels.fill({rect.x, rect.y + r, rect.width, rect.height - 2 * r}, color);
  pixels.fill({rect.x + r, rect.y, rect.width - 2 * r, r}, color);
  pixels.fill({rect.x + r, rect.bottom() - r, rect.width - 2 * r, r}, color);
  if (r == 0) return;
  Rect corners[4];
  corner_squares(rect, r, corners);
  for (const Rect& corner : corners) {
    paint_cells(pixels, corner, color, [&](int x, int y) { return coverage(shape, x, y); });
  }
}

void stroke_rounded_rect(SDL_Surface* surface, Rect rect, Color color, int width, int radius) {
  assert(surface != nullptr && "stroke_rounded_rect needs a surface to draw on");
  if (surface == nullptr || rect.width <= 0 || rect.height <= 0 || width <= 0) return;
  if (2 * width >= rect.width || 2 * width >= rect.height) {
    // The outline meets itself in the middle: nothing of the inside is left.
    fill_rounded_rect(surface, rect, color, radius);
    return;
  }
  const PixelAccess pixels(surface);
  if (!pixels.usable()) return;
  const RoundedShape outer = make_shape(rect, radius);
  const RoundedShape inner = make_shape(
      {rect.x + width, rect.y + width, rect.width - 2 * width, rect.height - 2 * width},
      std::max(0, outer.radius - width));
  // Outside the corner squares of this side both edges are straight, so the outline
  // there is exactly the bands of `width` along each side. The squares never overlap,
  // since 2 * radius and 2 * width are both at most the shorter side.
  const int k = std::max(outer.radius, width);
  pixels.fill({rect.x + k, rect.y, rect.width - 2 * k, width}, color);
  pixels.fill({rect.x + k, rect.bottom() - width, rect.width - 2 * k, width}, color);
  pixels.fill({rect.x, rect.y + k, width, rect.height - 2 * k}, color);
  pixels.fill({rect.right() - width, rect.y + k, width, rect.height - 2 * k}, color);
  Rect corners[4];
  corner_squares(rect, k, corners);
  for (const Rect& corner : corners) {
    paint_cells(pixels, corner, color,
                [&](int x, int y) { return coverage(outer, x, y) - coverage(inner, x, y); });
  }
}

void blend_rect(SDL_Surface* surface, Rect rect, Color color, std::uint8_t alpha) {
  assert(surface != nullptr && "blend_rect needs a surface to draw on");
  if (surface == nullptr || alpha == 0) return;
  const PixelAccess pixels(surface);
  if (!pixels.usable()) return;
  if (alpha == 255) {
    pixels.fill(rect, color);
    return;
  }
  const Rect visible = clipped(rect, pixels.clip());
  const Uint32 value = pixels.map(color);
  for (int y = visible.y; y < visible.bottom(); ++y) {
    pixels.blend_span(visible.x, y, visible.width, value, alpha);
  }
}

void blit_image(SDL_Surface* surface, SDL_Surface* image, Point top_left) {
  assert(surface != nullptr && "blit_image needs a surface to draw on");
  if (surface == nullptr || image == nullptr) return;
  SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_BLEND);
  SDL_Rect target{top_left.x, top_left.y, image->w, image->h};
  SDL_BlitSurface(image, nullptr, surface, &target);
}
