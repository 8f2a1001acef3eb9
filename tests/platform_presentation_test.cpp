// How the picture reaches a window: its placement at every kind of window size (smaller,
// larger, full screen on small and large displays), the pixels copied or scaled there with
// the margin around them, and window positions mapped back onto the picture; then the same
// through a real window under SDL's dummy driver.
#include <gtest/gtest.h>

#include "platform/presentation.h"
#include "platform/screen.h"
#include "tests/test_support.h"
#include "tests/test_system.h"

using test_support::pixel_at;

namespace {

// Red and blue differ in all five colours, so a copy that swapped these channels between pixel
// formats would be noticed.
constexpr Color MARGIN{251, 249, 252};
constexpr Color TOP_LEFT{200, 40, 40};
constexpr Color TOP_RIGHT{40, 160, 60};
constexpr Color BOTTOM_LEFT{40, 60, 200};
constexpr Color BOTTOM_RIGHT{230, 200, 40};

// The value depends on the surface's own pixel format, so it must be made for the surface it is
// drawn on.
Uint32 value_of(const SDL_Surface* surface, Color c) { return SDL_MapRGB(surface->format, c.r, c.g, c.b); }

// A picture of four coloured quarters, the quarters' own size apart: a scaled picture keeps
// their colours away from their shared edges.
void paint_quarters(SDL_Surface* picture) {
  const int w = picture->w / 2;
  const int h = picture->h / 2;
  // The right and lower quarters take what is left after the halved size, so an odd width or
  // height leaves no unpainted line. For 1440 x 900 all four are 720 x 450.
  const SDL_Rect quarters[4] = {{0, 0, w, h}, {w, 0, picture->w - w, h}, {0, h, w, picture->h - h},
                                {w, h, picture->w - w, picture->h - h}};
  const Color colours[4] = {TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT};
  for (int i = 0; i < 4; ++i) SDL_FillRect(picture, &quarters[i], value_of(picture, colours[i]));
}

// The four quarters lie where `placed` says, and the margin around it is MARGIN.
void expect_quarters_at(SDL_Surface* target, Rect placed) {
  // A quarter of the placed size leads to the middle of each coloured area, away from edges where
  // scaling may mix colours. For a picture at 0, 50 of 800 x 500 the upper samples are at x 200
  // and 599, y 175.
  const int qx = placed.width / 4;
  const int qy = placed.height / 4;
  EXPECT_EQ(pixel_at(target, placed.x + qx, placed.y + qy), TOP_LEFT);
  EXPECT_EQ(pixel_at(target, placed.right() - 1 - qx, placed.y + qy), TOP_RIGHT);
  EXPECT_EQ(pixel_at(target, placed.x + qx, placed.bottom() - 1 - qy), BOTTOM_LEFT);
  EXPECT_EQ(pixel_at(target, placed.right() - 1 - qx, placed.bottom() - 1 - qy), BOTTOM_RIGHT);
  // The picture's own corners reach the placed rectangle's corners, and not one pixel more.
  EXPECT_EQ(pixel_at(target, placed.x, placed.y), TOP_LEFT);
  EXPECT_EQ(pixel_at(target, placed.right() - 1, placed.bottom() - 1), BOTTOM_RIGHT);
  // Without a left margin there is nothing to check, and x - 1 would lie outside the surface. The
  // two probes take the pixel touching the picture and the one at the window's edge.
  if (placed.x > 0) {
    EXPECT_EQ(pixel_at(target, placed.x - 1, placed.centery()), MARGIN);
    EXPECT_EQ(pixel_at(target, 0, placed.centery()), MARGIN);
  }
  // right() is the first column past the picture, so it is itself a margin pixel: at 1440 in a
  // window 1920 wide the probes are 1440 and 1919.
  if (placed.right() < target->w) {
    EXPECT_EQ(pixel_at(target, placed.right(), placed.centery()), MARGIN);
    EXPECT_EQ(pixel_at(target, target->w - 1, placed.centery()), MARGIN);
  }
  if (placed.y > 0) {
    EXPECT_EQ(pixel_at(target, placed.centerx(), placed.y - 1), MARGIN);
  }
  if (placed.bottom() < target->h) {
    EXPECT_EQ(pixel_at(target, placed.centerx(), placed.bottom()), MARGIN);
    EXPECT_EQ(pixel_at(target, target->w - 1, target->h - 1), MARGIN);
  }
}

}  // namespace

TEST(PlatformPresentation, ThePictureIsPlacedWholeInEveryWindow) {
  struct Case {
    const char* name;
    Size window;
    Size picture;
    // With fit the picture is enlarged or reduced to the window and centred. Without it the
    // picture is never enlarged: it stays top-left at its own size, and is reduced and centred
    // when either side of the window is too small.
    bool fit;
    Rect placed;
  };
  // The scale is the smaller of the two side ratios. For 2560 x 1440 these are 1.78 and 1.6, so
  // the picture becomes 2304 x 1440 with x (2560 - 2304) / 2 = 128. Sizes round to the nearest
  // pixel and offsets round down: 1100 x 740 in 1024 x 768 gives a height of 688.9, so 689, and y
  // 39.5, so 39.
  const Case cases[] = {
      {"window of the picture's size", {1440, 900}, {1440, 900}, false, {0, 0, 1440, 900}},
      {"larger window keeps the picture top-left", {1920, 1080}, {1440, 900}, false, {0, 0, 1440, 900}},
      {"larger in one direction only", {1440, 1200}, {1440, 900}, false, {0, 0, 1440, 900}},
      {"narrower window scales down", {800, 900}, {1440, 900}, false, {0, 200, 800, 500}},
      {"shorter window scales down", {1440, 600}, {1440, 900}, false, {240, 0, 960, 600}},
      {"half size", {720, 450}, {1440, 900}, false, {0, 0, 720, 450}},
      {"full screen 1024 x 768, 1440 x 900 picture", {1024, 768}, {1440, 900}, true, {0, 64, 1024, 640}},
      {"full screen 1024 x 768, 1100 x 740 picture", {1024, 768}, {1100, 740}, true, {0, 39, 1024, 689}},
      {"full screen 2560 x 1440", {2560, 1440}, {1440, 900}, true, {128, 0, 2304, 1440}},
      {"full screen 1920 x 1080", {1920, 1080}, {1440, 900}, true, {96, 0, 1728, 1080}},
      {"full screen of the picture's size", {1440, 900}, {1440, 900}, true, {0, 0, 1440, 900}},
      {"a window without area", {0, 0}, {1440, 900}, true, {0, 0, 1440, 900}},
      {"a sliver of a window", {3, 1000}, {1440, 900}, false, {0, 499, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect placed = place_picture(c.window.width, c.window.height, c.picture.width,
                                      c.picture.height, c.fit);
    EXPECT_EQ(placed, c.placed);
    // A window without area gets the picture's own rectangle, which cannot lie inside it, so the
    // bounds below do not apply to that case.
    if (c.window.width > 0) {
      // Whole, inside the window, and of the picture's shape to within a pixel.
      EXPECT_GE(placed.x, 0);
      EXPECT_GE(placed.y, 0);
      EXPECT_LE(placed.right(), c.window.width);
      EXPECT_LE(placed.bottom(), c.window.height);
      // The conversion to double keeps the division from dropping its fraction. The sliver shows
      // why a pixel is allowed: 3 x 900 / 1440 is 1.875, against a placed height of 2.
      EXPECT_NEAR(static_cast<double>(placed.width) * c.picture.height / c.picture.width,
                  placed.height, 1.0);
    }
  }
}

TEST(PlatformPresentation, WindowPositionsMapBackOntoThePicture) {
  struct Case {
    const char* name;
    Rect placed;
    Point window;
    std::optional<Point> picture;
  };
  // The mapping goes by the centre of the window pixel. In the 1024 x 768 case the scale is 0.711,
  // and 274.5 / 0.711 gives row 386, where the pixel's upper edge, 274 / 0.711, would give 385.
  // Positions in the margin give no point.
  const Case cases[] = {
      {"unscaled: the same position", {0, 0, 1440, 900}, {700, 450}, Point{700, 450}},
      {"unscaled: the last pixel", {0, 0, 1440, 900}, {1439, 899}, Point{1439, 899}},
      {"unscaled: right of the picture", {0, 0, 1440, 900}, {1440, 450}, std::nullopt},
      {"unscaled: below the picture", {0, 0, 1440, 900}, {10, 1000}, std::nullopt},
      {"2560 x 1440: the first pixel", {128, 0, 2304, 1440}, {128, 0}, Point{0, 0}},
      {"2560 x 1440: the last pixel", {128, 0, 2304, 1440}, {2431, 1439}, Point{1439, 899}},
      {"2560 x 1440: the centre", {128, 0, 2304, 1440}, {1280, 720}, Point{720, 450}},
      {"2560 x 1440: left margin", {128, 0, 2304, 1440}, {127, 720}, std::nullopt},
      {"2560 x 1440: right margin", {128, 0, 2304, 1440}, {2432, 720}, std::nullopt},
      {"1024 x 768: top margin", {0, 64, 1024, 640}, {512, 63}, std::nullopt},
      {"1024 x 768: bottom margin", {0, 64, 1024, 640}, {512, 704}, std::nullopt},
      {"1024 x 768: inside the first answer", {0, 64, 1024, 640}, {512, 64 + 274}, Point{720, 386}},
      {"negative position", {0, 64, 1024, 640}, {-5, 100}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(window_to_picture(c.window, c.placed, 1440, 900), c.picture);
  }
  // Every window pixel of a scaled picture maps to the picture pixel whose scaled cell holds
  // its centre.
  for (const Rect placed : {Rect{128, 0, 2304, 1440}, Rect{0, 64, 1024, 640}}) {
    // One scale serves both edges of a cell: picture column n covers n * scale up to (n + 1) *
    // scale, measured from the left of the placed rectangle.
    const double scale = placed.width / 1440.0;
    for (int x = placed.x; x < placed.right(); ++x) {
      const std::optional<Point> back = window_to_picture({x, placed.y}, placed, 1440, 900);
      // The loop stays within the placed columns, so a missing point is an error here, and it must
      // stop the test before the value is read.
      ASSERT_TRUE(back.has_value());
      const double centre = x - placed.x + 0.5;
      // Together these two bounds allow a single column. At scale 1.6, offset 1 has its centre at
      // 1.5, inside column 0, which ends at 1.6; offset 2 has 2.5 and belongs to column 1.
      EXPECT_LE(back->x * scale, centre) << x;
      EXPECT_GT((back->x + 1) * scale, centre) << x;
    }
  }
}

TEST(PlatformPresentation, ThePictureIsCopiedOrScaledWithTheMarginAround) {
  test_support::ensure_sdl();
  SurfacePtr picture(test_support::make_surface(1440, 900, {0, 0, 0}));
  paint_quarters(picture.get());
  struct Case {
    const char* name;
    Size target;
    bool fit;
  };
  const Case cases[] = {
      {"same size", {1440, 900}, false},
      {"larger window, top-left", {1920, 1080}, false},
      {"smaller window", {800, 600}, false},
      {"full screen 1024 x 768", {1024, 768}, true},
      {"full screen 2560 x 1440", {2560, 1440}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target starts out dark: every pixel the present leaves alone would show.
    SurfacePtr target(test_support::make_surface(c.target.width, c.target.height, {1, 2, 3}));
    const Rect placed = place_picture(c.target.width, c.target.height, 1440, 900, c.fit);
    ASSERT_TRUE(present_picture(picture.get(), target.get(), placed, MARGIN));
    expect_quarters_at(target.get(), placed);
    // These four strips cover all of the target outside the picture, overlapping at the corners.
    // Where a side has no margin the strip has no width or height, so it holds no pixel that could
    // differ.
    EXPECT_FALSE(test_support::any_pixel_differs(target.get(), {0, 0, c.target.width, placed.y}, MARGIN));
    EXPECT_FALSE(test_support::any_pixel_differs(target.get(), {0, 0, placed.x, c.target.height}, MARGIN));
    EXPECT_FALSE(test_support::any_pixel_differs(
        target.get(), {placed.right(), 0, c.target.width - placed.right(), c.target.height}, MARGIN));
    EXPECT_FALSE(test_support::any_pixel_differs(
        target.get(), {0, placed.bottom(), c.target.width, c.target.height - placed.bottom()}, MARGIN));
    test_support::save_picture(target.get(), std::string("presented_") + std::to_string(c.target.width) +
                                                 "x" + std::to_string(c.target.height));
  }

  // An unscaled copy is exact, pixel for pixel, and in another pixel format too.
  SDL_Surface* marked = picture.get();
  // A single odd pixel shows a copy shifted by even one position, which the plain quarters would
  // hide away from their edges.
  const SDL_Rect dot{333, 222, 1, 1};
  SDL_FillRect(marked, &dot, value_of(marked, {9, 99, 199}));
  // The target is 60 pixels wider and 50 higher than the picture, so an unscaled copy leaves a
  // margin on the right and below.
  SurfacePtr other(SDL_CreateRGBSurfaceWithFormat(0, 1500, 950, 32, SDL_PIXELFORMAT_ABGR8888));
  ASSERT_TRUE(present_picture(marked, other.get(), {0, 0, 1440, 900}, MARGIN));
  EXPECT_EQ(pixel_at(other.get(), 333, 222), (Color{9, 99, 199}));
  EXPECT_EQ(pixel_at(other.get(), 334, 222), TOP_LEFT);
  EXPECT_EQ(pixel_at(other.get(), 1450, 10), MARGIN);
  // Scaled into another format as well.
  ASSERT_TRUE(present_picture(marked, other.get(), {10, 0, 1520, 950}, MARGIN));
  // The placed rectangle ends at x 1530, past the target's 1500, so the picture is cut off on the
  // right. This sample comes from about picture position 369, 189, well inside the first quarter.
  EXPECT_EQ(pixel_at(other.get(), 400, 200), TOP_LEFT);
  EXPECT_EQ(pixel_at(other.get(), 1400, 900), BOTTOM_RIGHT);
  // The unscaled copy before left BOTTOM_LEFT at this position, so the check also proves that the
  // margin is painted over old content.
  EXPECT_EQ(pixel_at(other.get(), 5, 500), MARGIN);
}

TEST(PlatformPresentation, AWindowShowsTheWholePictureAtAnySize) {
  test_support::ensure_sdl();
  SDL_Window* window = SDL_CreateWindow("presentation", 0, 0, 1440, 900, SDL_WINDOW_RESIZABLE);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    // The inner block ends the life of the screen before the window it was given is destroyed.
    Screen screen(window, 1440, 900, MARGIN);
    paint_quarters(screen.surface());
    EXPECT_EQ(screen.width(), 1440);
    EXPECT_EQ(screen.height(), 900);

    struct Case {
      Size window;
      Rect placed;
    };
    // One window goes through all the sizes in turn, so each present must also cope with what the
    // last one left. At 1000 x 900 the height is 625 and y is 137.5, rounded down to 137.
    for (const Case& c : {Case{{1440, 900}, {0, 0, 1440, 900}}, Case{{1600, 1000}, {0, 0, 1440, 900}},
                          Case{{800, 600}, {0, 50, 800, 500}}, Case{{1000, 900}, {0, 137, 1000, 625}}}) {
      SCOPED_TRACE(std::to_string(c.window.width) + "x" + std::to_string(c.window.height));
      SDL_SetWindowSize(window, c.window.width, c.window.height);
      EXPECT_EQ(screen.window_size(), c.window);
      EXPECT_FALSE(screen.fills_window());
      EXPECT_EQ(screen.picture_placement(), c.placed);
      screen.present();
      // The window surface is fetched anew each time, because SDL makes an earlier one invalid
      // when the window changes size.
      expect_quarters_at(SDL_GetWindowSurface(window), c.placed);
      // The picture itself keeps its size whatever the window does.
      EXPECT_EQ(screen.surface()->w, 1440);
      EXPECT_EQ(screen.to_picture({c.placed.x, c.placed.y}), (Point{0, 0}));
    }

    // Full screen on the dummy display (1024 x 768) and back.
    if (test_system::DUMMY_FULL_SCREEN_RESIZES) {
      // The last case left the window at 1000 x 900, so full screen starts again from the
      // picture's own size.
      SDL_SetWindowSize(window, 1440, 900);
      ASSERT_TRUE(screen.toggle_fullscreen()) << SDL_GetError();
      EXPECT_TRUE(screen.fills_window());
      SDL_DisplayMode display{};
      ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &display), 0);
      EXPECT_EQ(screen.window_size(), (Size{display.w, display.h}));
      // The expectation is worked out from the reported display size, so it holds for other
      // displays too. At 1024 x 768 it is 0, 64, 1024 x 640.
      const Rect full = place_picture(display.w, display.h, 1440, 900, true);
      EXPECT_EQ(screen.picture_placement(), full);
      screen.present();
      expect_quarters_at(SDL_GetWindowSurface(window), full);
      test_support::save_picture(SDL_GetWindowSurface(window), "presented_window_full_screen");

      ASSERT_TRUE(screen.toggle_fullscreen());
      EXPECT_FALSE(screen.fills_window());
    }
  }
  SDL_DestroyWindow(window);
  // The skip comes last so that the windowed checks have already run, and the report still shows
  // that the full screen part was left out.
  if (!test_system::DUMMY_FULL_SCREEN_RESIZES) {
    GTEST_SKIP() << "full screen left out: this system's dummy video driver does not resize a "
                    "window made full screen";
  }
}
