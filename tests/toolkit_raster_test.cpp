// The software raster: rounded fills and outlines probed pixel by pixel on real SDL
// surfaces, their antialiased area, clipping at the surface and clip-rectangle edges,
// pixel formats other than the game's own, veils and alpha blits.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "shared/raster.h"
#include "tests/test_support.h"

using test_support::any_pixel_differs;
using test_support::pixel_at;

namespace {

// The two colours differ in all three channels, which strictly_between needs in order to hold for
// a blend. The three values within each colour also differ, so a swapped channel order changes the
// colour read back.
constexpr Color BACKGROUND{10, 20, 30};
constexpr Color INK{200, 150, 100};

// ensure_sdl runs before the surface is made, so a test can call this first without any setup. The
// SurfacePtr owns the surface, and the tests pass its raw pointer to the drawing calls.
SurfacePtr blank(int w, int h, Color fill = BACKGROUND) {
  test_support::ensure_sdl();
  return SurfacePtr(test_support::make_surface(w, h, fill));
}

// Every channel of `c` lies strictly between the channels of `a` and `b`.
bool strictly_between(Color c, Color a, Color b) {
  // Both comparisons are strict, so an end colour itself does not count as a blend. If `p` and `q`
  // are equal the result is false, so the two colours compared must differ in every channel.
  const auto between = [](int v, int p, int q) { return v > std::min(p, q) && v < std::max(p, q); };
  return between(c.r, a.r, b.r) && between(c.g, a.g, b.g) && between(c.b, a.b, b.b);
}

// Covered area, in pixels, of white drawn on black: the red channel read as coverage.
double ink_area(SDL_Surface* s, Rect area) {
  // Partial coverage adds a fraction: a pixel whose red is 128 adds 128 / 255, about 0.502. This
  // holds only on a black ground with white ink.
  double sum = 0;
  for (int y = area.y; y < area.bottom(); ++y) {
    for (int x = area.x; x < area.right(); ++x) sum += pixel_at(s, x, y).r / 255.0;
  }
  return sum;
}

// Area of a rectangle whose corners are rounded with radius r.
double rounded_area(int w, int h, int r) { return double(w) * h - (4 - std::numbers::pi) * r * r; }

// Compares `area_a` of `a` with the area of the same size at `origin_b` in `b`. It stops at the
// first mismatch and reports it relative to the two areas, not as surface coordinates. The false
// result then also fails the caller's own expectation, which adds the case name.
bool same_pixels(SDL_Surface* a, Rect area_a, SDL_Surface* b, Point origin_b) {
  for (int y = 0; y < area_a.height; ++y) {
    for (int x = 0; x < area_a.width; ++x) {
      if (pixel_at(a, area_a.x + x, area_a.y + y) != pixel_at(b, origin_b.x + x, origin_b.y + y)) {
        ADD_FAILURE() << "first difference at " << x << "," << y;
        return false;
      }
    }
  }
  return true;
}

}  // namespace

TEST(ToolkitRaster, FillIsExactInsideAndOnStraightEdgesAndLeavesOutsideAlone) {
  const auto s = blank(200, 140);
  const Rect r{20, 20, 120, 80};
  fill_rounded_rect(s.get(), r, INK, 20);

  EXPECT_EQ(pixel_at(s.get(), r.centerx(), r.centery()), INK);
  // Straight edges: the first and last row and column of the rectangle are full colour,
  // the pixels just beyond them untouched.
  struct Probe { Point inside, outside; };
  // The right and bottom edges are exclusive: the rectangle covers columns 20 to 139 and rows 20
  // to 99. Row 60 and column 80 lie on the straight stretches, since corners of radius 20 end at
  // row 40 and column 40.
  const Probe edges[] = {
      {{20, 60}, {19, 60}}, {{139, 60}, {140, 60}}, {{80, 20}, {80, 19}}, {{80, 99}, {80, 100}}};
  for (const Probe& p : edges) {
    EXPECT_EQ(pixel_at(s.get(), p.inside.x, p.inside.y), INK) << p.inside.x << "," << p.inside.y;
    EXPECT_EQ(pixel_at(s.get(), p.outside.x, p.outside.y), BACKGROUND) << p.outside.x << "," << p.outside.y;
  }
  // Nothing outside the rectangle changes.
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, 200, 20}, BACKGROUND));
  // The four strips together cover the whole surface outside the rectangle; they overlap at the
  // surface corners.
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 100, 200, 40}, BACKGROUND));
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, 20, 140}, BACKGROUND));
  EXPECT_FALSE(any_pixel_differs(s.get(), {140, 0, 60, 140}, BACKGROUND));
}

TEST(ToolkitRaster, FillCornersAreRoundAndSmoothAndSymmetric) {
  const auto s = blank(200, 140);
  const Rect r{20, 20, 120, 80};
  fill_rounded_rect(s.get(), r, INK, 20);

  // The corner pixels themselves lie outside the arcs.
  for (const Point p : {Point{20, 20}, Point{139, 20}, Point{20, 99}, Point{139, 99}}) {
    EXPECT_EQ(pixel_at(s.get(), p.x, p.y), BACKGROUND) << p.x << "," << p.y;
  }
  // The arc crosses the pixel 5 in from each corner along the diagonal: a blend.
  const Color top_left = pixel_at(s.get(), 25, 25);
  // The arc is centred on (40, 40) with radius 20. The near corner of this pixel, (26, 26), is
  // about 19.8 away and the far one, (25, 25), about 21.2, so the arc cuts through it.
  EXPECT_TRUE(strictly_between(top_left, BACKGROUND, INK));
  // Mirrored positions come from the first and last column and row: 20 + 139 - 25 = 134 and 20 +
  // 99 - 25 = 94. Exact equality is asked for, so the four corners must round their coverage
  // alike.
  EXPECT_EQ(pixel_at(s.get(), 134, 25), top_left);
  EXPECT_EQ(pixel_at(s.get(), 25, 94), top_left);
  EXPECT_EQ(pixel_at(s.get(), 134, 94), top_left);
  // Well inside the arc the colour is exact again.
  EXPECT_EQ(pixel_at(s.get(), 30, 30), INK);
}

TEST(ToolkitRaster, FillCoversTheAreaOfTheRoundedShape) {
  // `radius` goes to the drawing call, while `effective_radius` goes to the area formula. They
  // differ only where clamping is expected: for 61 by 40 the limit is 40 / 2 = 20.
  struct Case { Rect rect; int radius; int effective_radius; };
  const Case cases[] = {
      {{10, 10, 120, 80}, 20, 20},
      {{10, 10, 120, 80}, 7, 7},
      {{10, 10, 61, 40}, 90, 20},  // radius clamped to half the shorter side
      {{10, 10, 50, 30}, 0, 0},
  };
  for (const Case& c : cases) {
    // The surface is larger than each case's rectangle, whose furthest edges are 130 and 90, so no
    // area is lost to clipping.
    const auto s = blank(150, 110, {0, 0, 0});
    fill_rounded_rect(s.get(), c.rect, {255, 255, 255}, c.radius);
    // Each rounded corner loses a square of side r less a quarter circle, (4 - pi) * r * r over
    // the four. For 120 by 80 with radius 20 that is 9600 - 343.4, about 9256.6. The tolerance of
    // one pixel leaves room for coverage rounded to 8 bits.
    EXPECT_NEAR(ink_area(s.get(), {0, 0, 150, 110}),
                rounded_area(c.rect.width, c.rect.height, c.effective_radius), 1.0)
        << "radius " << c.radius;
  }
}

TEST(ToolkitRaster, OversizedRadiusDrawsLikeHalfTheShorterSide) {
  const auto clamped = blank(100, 60);
  const auto reference = blank(100, 60);
  fill_rounded_rect(clamped.get(), {10, 10, 70, 31}, INK, 400);
  // The shorter side is odd, and half of 31 is taken as 15, rounded down. Comparing whole surfaces
  // also holds the antialiased corner pixels to that radius.
  fill_rounded_rect(reference.get(), {10, 10, 70, 31}, INK, 15);
  EXPECT_TRUE(same_pixels(clamped.get(), {0, 0, 100, 60}, reference.get(), {0, 0}));
}

TEST(ToolkitRaster, ZeroRadiusFillsEveryPixelOfTheRectangle) {
  const auto s = blank(60, 60);
  fill_rounded_rect(s.get(), {5, 7, 30, 20}, INK, 0);
  EXPECT_FALSE(any_pixel_differs(s.get(), {5, 7, 30, 20}, INK));
  // The rectangle covers columns 5 to 34 and rows 7 to 26, so these two probes sit just left of
  // its first row and just right of its last.
  EXPECT_EQ(pixel_at(s.get(), 4, 7), BACKGROUND);
  EXPECT_EQ(pixel_at(s.get(), 35, 26), BACKGROUND);
}

TEST(ToolkitRaster, StrokeLiesInsideTheEdgeAndLeavesTheInsideUntouched) {
  const auto s = blank(200, 140);
  const Rect r{20, 20, 120, 80};
  const int width = 3;
  const int radius = 20;
  stroke_rounded_rect(s.get(), r, INK, width, radius);

  // Straight edges: exactly `width` pixels of colour, then the untouched inside.
  EXPECT_EQ(pixel_at(s.get(), 20, 60), INK);
  EXPECT_EQ(pixel_at(s.get(), 22, 60), INK);
  EXPECT_EQ(pixel_at(s.get(), 23, 60), BACKGROUND);
  EXPECT_EQ(pixel_at(s.get(), 19, 60), BACKGROUND);
  // The right border takes columns 137 to 139, because the exclusive right edge is 140. In the
  // same way the bottom border takes rows 97 to 99.
  EXPECT_EQ(pixel_at(s.get(), 137, 60), INK);
  EXPECT_EQ(pixel_at(s.get(), 136, 60), BACKGROUND);
  EXPECT_EQ(pixel_at(s.get(), 80, 22), INK);
  EXPECT_EQ(pixel_at(s.get(), 80, 23), BACKGROUND);
  EXPECT_EQ(pixel_at(s.get(), 80, 97), INK);
  EXPECT_EQ(pixel_at(s.get(), 80, 96), BACKGROUND);
  // The inside, corner regions excepted, keeps the background.
  EXPECT_FALSE(any_pixel_differs(s.get(), {r.x + width, r.y + radius, r.width - 2 * width, r.height - 2 * radius}, BACKGROUND));
  // This band and the one above form a cross: columns 23 to 136 over rows 40 to 79, and columns 40
  // to 119 over rows 23 to 96. Only the four corner squares, where the arcs run, are left out.
  EXPECT_FALSE(any_pixel_differs(s.get(), {r.x + radius, r.y + width, r.width - 2 * radius, r.height - 2 * width}, BACKGROUND));
  // Corners: outside the arc untouched, on the arc a blend.
  EXPECT_EQ(pixel_at(s.get(), 20, 20), BACKGROUND);
  // Only the outer arc crosses this pixel. The inner arc has radius 20 - 3 = 17 about the same
  // centre, and no part of the pixel is nearer than about 19.8.
  EXPECT_TRUE(strictly_between(pixel_at(s.get(), 25, 25), BACKGROUND, INK));
  EXPECT_EQ(pixel_at(s.get(), 34, 34), BACKGROUND);  // inside the inner arc
}

TEST(ToolkitRaster, StrokeCoversTheRingBetweenOuterAndInnerShapes) {
  struct Case { Rect rect; int width; int radius; };
  const Case cases[] = {
      {{10, 10, 120, 80}, 3, 20},
      {{10, 10, 120, 80}, 8, 5},   // width beyond the radius: square inner corners
      {{10, 10, 120, 80}, 1, 30},
  };
  for (const Case& c : cases) {
    const auto s = blank(150, 110, {0, 0, 0});
    stroke_rounded_rect(s.get(), c.rect, {255, 255, 255}, c.width, c.radius);
    const double outer = rounded_area(c.rect.width, c.rect.height, c.radius);
    // The hole loses the width on both sides, and its corner radius shrinks by the width but not
    // below zero. For width 3 and radius 20 it is 114 by 74 with radius 17, so the ring is about
    // 9256.6 - 8187.9 = 1068.7 pixels. For width 8 and radius 5 the hole is a plain 104 by 64.
    const double inner = rounded_area(c.rect.width - 2 * c.width, c.rect.height - 2 * c.width,
                                      std::max(0, c.radius - c.width));
    EXPECT_NEAR(ink_area(s.get(), {0, 0, 150, 110}), outer - inner, 1.0)
        << "width " << c.width << " radius " << c.radius;
  }
}

TEST(ToolkitRaster, StrokeThatMeetsInTheMiddleFillsTheShape) {
  const auto stroked = blank(60, 60);
  const auto filled = blank(60, 60);
  // Twice the width equals the shorter side, 2 * 10 = 20, so the hole is 0 wide and nothing of the
  // ground may show through.
  stroke_rounded_rect(stroked.get(), {10, 10, 20, 30}, INK, 10, 6);
  fill_rounded_rect(filled.get(), {10, 10, 20, 30}, INK, 6);
  EXPECT_TRUE(same_pixels(stroked.get(), {0, 0, 60, 60}, filled.get(), {0, 0}));
}

TEST(ToolkitRaster, NothingIsDrawnForEmptyShapesOrZeroWidth) {
  const auto s = blank(40, 40);
  // Each of the four calls is empty for a different reason: no width, a negative height, a stroke
  // of width 0 and a veil of alpha 0. They share one surface, so the single check at the end
  // covers them together.
  fill_rounded_rect(s.get(), {5, 5, 0, 20}, INK, 4);
  fill_rounded_rect(s.get(), {5, 5, 20, -3}, INK, 4);
  stroke_rounded_rect(s.get(), {5, 5, 20, 20}, INK, 0, 4);
  blend_rect(s.get(), {5, 5, 20, 20}, INK, 0);
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, 40, 40}, BACKGROUND));
}

// Drawing that runs off the surface draws exactly the part a bigger surface shows there.
TEST(ToolkitRaster, ShapesPartlyOrWhollyOffTheSurfaceDrawTheirVisiblePart) {
  enum class Kind { Fill, Stroke, Veil };
  struct Case { std::string name; Kind kind; Rect rect; };
  const Case cases[] = {
      {"fill off top-left", Kind::Fill, {-30, -25, 70, 60}},
      {"fill off bottom-right", Kind::Fill, {60, 70, 80, 90}},
      {"fill wider than surface", Kind::Fill, {-20, 30, 140, 40}},
      {"fill wholly outside", Kind::Fill, {150, 150, 30, 30}},
      {"fill wholly left", Kind::Fill, {-80, 10, 30, 30}},
      {"stroke off left", Kind::Stroke, {-40, 10, 90, 70}},
      {"stroke off bottom-right", Kind::Stroke, {70, 80, 60, 60}},
      {"veil off top", Kind::Veil, {10, -40, 50, 70}},
  };
  // The margin must keep each shifted shape whole on the big surface. The leftmost starts at -80 +
  // 100 = 20 and the furthest ends at 180 + 100 = 280, within 300. A new case has to stay inside
  // these limits or the reference would be clipped too.
  const int margin = 100;
  for (const Case& c : cases) {
    const auto small = blank(100, 100);
    const auto big = blank(300, 300);
    const Rect shifted{c.rect.x + margin, c.rect.y + margin, c.rect.width, c.rect.height};
    switch (c.kind) {
      case Kind::Fill:
        fill_rounded_rect(small.get(), c.rect, INK, 18);
        fill_rounded_rect(big.get(), shifted, INK, 18);
        break;
      case Kind::Stroke:
        stroke_rounded_rect(small.get(), c.rect, INK, 4, 18);
        stroke_rounded_rect(big.get(), shifted, INK, 4, 18);
        break;
      case Kind::Veil:
        blend_rect(small.get(), c.rect, INK, 100);
        blend_rect(big.get(), shifted, INK, 100);
        break;
    }
    // The 100 by 100 window at (margin, margin) of the big surface matches the small one pixel for
    // pixel. For shapes wholly outside, both must still be plain background.
    EXPECT_TRUE(same_pixels(small.get(), {0, 0, 100, 100}, big.get(), {margin, margin})) << c.name;
  }
}

TEST(ToolkitRaster, DrawingRespectsTheSurfaceClipRectangle) {
  const auto s = blank(120, 120);
  const SDL_Rect clip{30, 30, 40, 40};
  SDL_SetClipRect(s.get(), &clip);
  fill_rounded_rect(s.get(), {0, 0, 120, 120}, INK, 20);
  // This border covers only the outer five pixels from 10 to 109, corners included, so it lies
  // entirely outside the clip, which spans 30 to 69. It must leave no mark.
  stroke_rounded_rect(s.get(), {10, 10, 100, 100}, {1, 2, 3}, 5, 20);
  blend_rect(s.get(), {0, 0, 120, 120}, {250, 250, 250}, 90);
  SDL_SetClipRect(s.get(), nullptr);
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, 120, 30}, BACKGROUND));
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 70, 120, 50}, BACKGROUND));
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, 30, 120}, BACKGROUND));
  EXPECT_FALSE(any_pixel_differs(s.get(), {70, 0, 50, 120}, BACKGROUND));
  // Without this check, drawing nothing at all would pass the four strips above.
  EXPECT_NE(pixel_at(s.get(), 50, 50), BACKGROUND);
}

// The window surface may order its channels differently, or carry an alpha channel.
TEST(ToolkitRaster, EveryThirtyTwoBitFormatGetsTheSameColours) {
  const Uint32 formats[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_XBGR8888,
                            SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888,
                            SDL_PIXELFORMAT_BGRA8888};
  const auto draw = [](SDL_Surface* s) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, BACKGROUND.r, BACKGROUND.g, BACKGROUND.b));
    fill_rounded_rect(s, {4, 4, 60, 40}, INK, 12);
    stroke_rounded_rect(s, {4, 4, 60, 40}, {240, 10, 60}, 3, 12);
    // The veil starts at column 30, so it falls on fill, border and bare ground alike, while the
    // columns to its left keep the unveiled colours.
    blend_rect(s, {30, 0, 40, 50}, {0, 90, 255}, 77);
  };
  const auto reference = blank(70, 50);
  draw(reference.get());
  for (const Uint32 format : formats) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 70, 50, 32, format));
    ASSERT_NE(s, nullptr);
    draw(s.get());
    EXPECT_TRUE(same_pixels(reference.get(), {0, 0, 70, 50}, s.get(), {0, 0}))
        << SDL_GetPixelFormatName(format);
    if (s->format->Amask != 0) {
      Uint8 r, g, b, a;
      // The pitch is in bytes and a pixel takes four, so this index is column 10 of row 10: with a
      // pitch of 280 it is 700 + 10. That pixel is inside the border's inner arc and left of the
      // veil, so it shows the alpha written by the fill. XBGR8888 has no alpha mask and skips this
      // check.
      Uint32 value = static_cast<const Uint32*>(s->pixels)[10 * s->pitch / 4 + 10];
      SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
      EXPECT_EQ(a, 255) << "drawn pixels are opaque in " << SDL_GetPixelFormatName(format);
    }
  }
}

// A run-length encoded surface has no pixels until it is locked.
TEST(ToolkitRaster, SurfacesThatMustBeLockedAreDrawnOn) {
  const auto s = blank(50, 50);
  // SDL run-length encodes only surfaces with a colour key or alpha blending, so the key is what
  // makes the encoding possible. The key colour is not used in any drawing here.
  SDL_SetColorKey(s.get(), SDL_TRUE, SDL_MapRGB(s->format, 255, 0, 255));
  SDL_SetSurfaceRLE(s.get(), 1);
  const auto target = blank(50, 50);
  SDL_BlitSurface(s.get(), nullptr, target.get(), nullptr);  // encodes the surface
  // Confirms that the setup worked; on a surface that needs no lock the rest would prove nothing
  // about locking.
  ASSERT_TRUE(SDL_MUSTLOCK(s.get()));

  fill_rounded_rect(s.get(), {5, 5, 40, 40}, INK, 10);
  blend_rect(s.get(), {0, 0, 10, 10}, {255, 255, 255}, 255);

  // The test has to take the lock itself before reading, because the pixels are only available
  // between lock and unlock.
  ASSERT_EQ(SDL_LockSurface(s.get()), 0);
  EXPECT_EQ(pixel_at(s.get(), 25, 25), INK);
  EXPECT_EQ(pixel_at(s.get(), 2, 2), (Color{255, 255, 255}));
  EXPECT_EQ(pixel_at(s.get(), 47, 47), BACKGROUND);
  SDL_UnlockSurface(s.get());
}

TEST(ToolkitRaster, VeilBlendsByAlphaInsideItsRectangleOnly) {
  const Color under{0, 100, 200};
  const Color veil{255, 0, 100};
  const auto s = blank(40, 40, under);
  blend_rect(s.get(), {10, 10, 20, 20}, veil, 128);
  const Color mixed = pixel_at(s.get(), 15, 15);
  EXPECT_TRUE(strictly_between(mixed, under, veil));
  // About halfway: within one step of the mean of the two colours.
  EXPECT_NEAR(mixed.r, (under.r + veil.r) / 2.0, 1.0);
  // Alpha 128 is 128 / 255, about 0.502, slightly past the middle. Green goes from 100 to about
  // 49.8 against a mean of 50, and blue from 200 to about 149.8 against 150, so a tolerance of 1
  // also allows for rounding.
  EXPECT_NEAR(mixed.g, (under.g + veil.g) / 2.0, 1.0);
  EXPECT_NEAR(mixed.b, (under.b + veil.b) / 2.0, 1.0);
  EXPECT_FALSE(any_pixel_differs(s.get(), {10, 10, 20, 20}, mixed));
  EXPECT_EQ(pixel_at(s.get(), 9, 15), under);
  EXPECT_EQ(pixel_at(s.get(), 30, 15), under);

  // Full alpha must give the veil colour exactly, with no trace of what was below. The square is
  // clear of the first veil, so it starts from `under`.
  blend_rect(s.get(), {0, 0, 5, 5}, veil, 255);
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, 5, 5}, veil));
}

TEST(ToolkitRaster, BlitImageBlendsByTheImageAlpha) {
  const auto s = blank(60, 40);
  SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 32, SDL_PIXELFORMAT_ARGB8888));
  ASSERT_NE(image, nullptr);
  // The image is a single row, so its pixels can be indexed directly without using the pitch. They
  // are opaque, fully transparent and half transparent white, and land on columns 20, 21 and 22.
  auto* px = static_cast<Uint32*>(image->pixels);
  px[0] = SDL_MapRGBA(image->format, 255, 255, 255, 255);
  px[1] = SDL_MapRGBA(image->format, 255, 255, 255, 0);
  px[2] = SDL_MapRGBA(image->format, 255, 255, 255, 128);
  blit_image(s.get(), image.get(), {20, 10});
  EXPECT_EQ(pixel_at(s.get(), 20, 10), (Color{255, 255, 255}));
  EXPECT_EQ(pixel_at(s.get(), 21, 10), BACKGROUND);
  EXPECT_TRUE(strictly_between(pixel_at(s.get(), 22, 10), BACKGROUND, {255, 255, 255}));
  EXPECT_EQ(pixel_at(s.get(), 19, 10), BACKGROUND);
  EXPECT_EQ(pixel_at(s.get(), 23, 10), BACKGROUND);

  // Off the surface and a null image are harmless.
  blit_image(s.get(), image.get(), {-2, 39});
  // At x = -2 the first two image pixels fall off the left side, so the half transparent third one
  // lands on column 0. Row 39 is the last row of the surface.
  EXPECT_TRUE(strictly_between(pixel_at(s.get(), 0, 39), BACKGROUND, {255, 255, 255}));
  EXPECT_EQ(pixel_at(s.get(), 1, 39), BACKGROUND);
  blit_image(s.get(), nullptr, {0, 0});
  EXPECT_EQ(pixel_at(s.get(), 0, 0), BACKGROUND);
}

TEST(ToolkitRaster, BlitImageDrawsRenderedTextAtItsPosition) {
  const auto font = test_support::open_test_font(34);
  ASSERT_NE(font, nullptr);
  const auto s = blank(300, 100);
  const SurfacePtr text = font->render("Wide", {255, 255, 255});
  ASSERT_NE(text, nullptr);
  blit_image(s.get(), text.get(), {40, 20});
  // The box takes its size from the rendered image, so the test holds for whatever size the font
  // gives the word. The checks below ask for some ink inside it and none in the four strips around
  // it.
  const Rect box{40, 20, text->w, text->h};
  EXPECT_TRUE(any_pixel_differs(s.get(), box, BACKGROUND));
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, 300, 20}, BACKGROUND));
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, 40, 100}, BACKGROUND));
  EXPECT_FALSE(any_pixel_differs(s.get(), {box.right(), 0, 300 - box.right(), 100}, BACKGROUND));
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, box.bottom(), 300, 100 - box.bottom()}, BACKGROUND));
}
