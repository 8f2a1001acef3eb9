// Press positions: mouse presses, finger fractions on the desktop, and the browser
// build's mapping through the page's canvas metrics, including metrics that are missing,
// unusable or not numbers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/geometry.h"
#include "platform/platform_utils.h"
#include "tests/sdl_events.h"

using sdl_events::finger_down;
using sdl_events::mouse_down;

namespace {

// An optional holding NaN still counts as having a value, so the rows that use it show that asking
// whether a metric is present is not enough. NaN also makes every ordered comparison false, so a
// check such as "width <= 0" would let it through.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// An event of the given type for the rows that expect no press position. SDL_Event is a union
// whose members all begin with the type, so filling in the button fields leaves the type intact
// even for key, wheel or finger events.
SDL_Event of_type(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  // Coordinates that a careless reader could take for a press position.
  event.button.x = 300;
  event.button.y = 200;
  return event;
}

// The canvas shown at half size, 100 px from the left and 50 px from the top of the page.
CanvasMetrics half_size_canvas(std::optional<double> client_x, std::optional<double> client_y,
                               std::optional<double> viewport_width = std::nullopt,
                               std::optional<double> viewport_height = std::nullopt) {
  // On the 1440 by 900 surface the tests use, each page pixel covers two surface pixels. Client
  // (460, 275) becomes ((460 - 100) * 1440 / 720, (275 - 50) * 900 / 450) = (720, 450).
  return CanvasMetrics{.left = 100,
                       .top = 50,
                       .width = 720,
                       .height = 450,
                       .clientX = client_x,
                       .clientY = client_y,
                       .viewportWidth = viewport_width,
                       .viewportHeight = viewport_height};
}

// Replaces the four canvas measures together and keeps the pointer and viewport. The metrics come
// in by value, so a shared set such as pointer_inside stays unchanged for the other rows;
// std::nullopt removes a measure.
CanvasMetrics with_canvas(CanvasMetrics metrics, std::optional<double> left,
                          std::optional<double> top, std::optional<double> width,
                          std::optional<double> height) {
  metrics.left = left;
  metrics.top = top;
  metrics.width = width;
  metrics.height = height;
  return metrics;
}

}  // namespace

TEST(PlatformTouch, PressPositionRules) {
  struct Case {
    const char* name;
    SDL_Event event;
    bool web;
    // No metrics at all is a different case from metrics whose fields are empty; the table has
    // rows for both.
    std::optional<CanvasMetrics> metrics;
    std::optional<Point> expected;
  };
  // The centre of the canvas, (720, 450) on the surface. There is no viewport here, so once a row
  // spoils the canvas measures only the finger fractions are left, and x = 360 instead of 720
  // shows which source was used.
  const CanvasMetrics pointer_inside = half_size_canvas(460, 275);
  // Finger (0.5, 0.3125) lies at client (500, 250) in this viewport, which maps to (800, 400). The
  // bare fractions would give (720, 281), so the two ways cannot be confused.
  const CanvasMetrics by_viewport = half_size_canvas(std::nullopt, 275, 1000, 800);
  // For a browser finger the order is recorded pointer, then viewport, then fractions. The pointer
  // counts only as a pair: with clientX 460 but no clientY, x comes out as 800 from the viewport,
  // not 720. Both mappings need the canvas, so width 0 rules out the viewport as well. In the
  // overflow row every input is finite, but 1e308 - (-1e308) is already infinite, so the result
  // has to be clamped to (1440, 0) before it becomes a coordinate.
  const Case cases[] = {
      {"mouse press on the desktop", mouse_down({300, 200}), false, std::nullopt, Point{300, 200}},
      {"mouse press in the browser ignores the metrics", mouse_down({300, 200}), true,
       pointer_inside, Point{300, 200}},
      {"mouse press outside the surface is not clamped", mouse_down({-5, 2000}), true, std::nullopt,
       Point{-5, 2000}},

      {"desktop finger", finger_down(0.25f, 0.5f), false, std::nullopt, Point{360, 450}},
      {"desktop finger outside 0..1 is clamped", finger_down(1.2f, -0.1f), false, std::nullopt,
       Point{1440, 0}},
      {"finger fraction exactly 1 gives the extent itself", finger_down(1.0f, 1.0f), false,
       std::nullopt, Point{1440, 900}},
      {"desktop build ignores metrics even when given", finger_down(0.25f, 0.5f), false,
       pointer_inside, Point{360, 450}},
      // As floats 0.3 is slightly above and 0.7 slightly below: 432.00002 and 629.99999.
      {"desktop finger truncates toward zero", finger_down(0.3f, 0.7f), false, std::nullopt,
       Point{432, 629}},

      {"browser: recorded pointer wins over the finger", finger_down(0.9f, 0.1f), true,
       pointer_inside, Point{720, 450}},
      {"browser: pointer left of and above the canvas", finger_down(0.5f, 0.5f), true,
       half_size_canvas(40, 10), Point{0, 0}},
      {"browser: pointer beyond the right edge", finger_down(0.5f, 0.5f), true,
       half_size_canvas(900, 275), Point{1440, 450}},
      {"browser: pointer exactly on the right and bottom edges", finger_down(0.5f, 0.5f), true,
       half_size_canvas(820, 500), Point{1440, 900}},
      {"browser: clientX missing, viewport maps the finger", finger_down(0.5f, 0.3125f), true,
       by_viewport, Point{800, 400}},
      {"browser: clientY missing, viewport maps the finger", finger_down(0.5f, 0.3125f), true,
       half_size_canvas(460, std::nullopt, 1000, 800), Point{800, 400}},
      {"browser: canvas width 0 falls back to the fractions", finger_down(0.25f, 0.5f), true,
       with_canvas(half_size_canvas(460, 275, 1000, 800), 100, 50, 0, 450), Point{360, 450}},
      {"browser: no metrics, fractions", finger_down(0.25f, 0.5f), true, std::nullopt,
       Point{360, 450}},
      {"browser: metrics without pointer or viewport, fractions", finger_down(0.25f, 0.5f), true,
       half_size_canvas(std::nullopt, std::nullopt), Point{360, 450}},
      {"browser: viewport of 0 is not used", finger_down(0.25f, 0.5f), true,
       half_size_canvas(std::nullopt, std::nullopt, 0, 800), Point{360, 450}},
      {"browser: canvas without left cannot map", finger_down(0.25f, 0.5f), true,
       with_canvas(pointer_inside, std::nullopt, 50, 720, 450), Point{360, 450}},

      {"browser: clientX NaN counts as missing", finger_down(0.5f, 0.3125f), true,
       half_size_canvas(NaN, 275, 1000, 800), Point{800, 400}},
      {"browser: clientY infinite counts as missing", finger_down(0.5f, 0.3125f), true,
       half_size_canvas(460, INF, 1000, 800), Point{800, 400}},
      {"browser: viewport NaN counts as missing", finger_down(0.25f, 0.5f), true,
       half_size_canvas(std::nullopt, 275, NaN, 800), Point{360, 450}},
      {"browser: canvas width infinite is unusable", finger_down(0.25f, 0.5f), true,
       with_canvas(pointer_inside, 100, 50, INF, 450), Point{360, 450}},
      {"browser: canvas height NaN is unusable", finger_down(0.25f, 0.5f), true,
       with_canvas(pointer_inside, 100, 50, 720, NaN), Point{360, 450}},
      {"browser: left -infinity is missing", finger_down(0.25f, 0.5f), true,
       with_canvas(pointer_inside, -INF, 50, 720, 450), Point{360, 450}},
      {"browser: negative canvas width is unusable", finger_down(0.25f, 0.5f), true,
       with_canvas(pointer_inside, 100, 50, -720, 450), Point{360, 450}},
      {"browser: overflowing pointer is clamped, not undefined", finger_down(0.25f, 0.5f), true,
       with_canvas(half_size_canvas(1e308, -1e308), -1e308, 1e308, 1e-300, 1e-300), Point{1440, 0}},

      {"finger fraction NaN gives nothing", finger_down(std::nanf(""), 0.5f), false, std::nullopt,
       std::nullopt},
      {"key press gives nothing, whatever the metrics", of_type(SDL_KEYDOWN), true, pointer_inside,
       std::nullopt},
      {"mouse motion gives nothing", of_type(SDL_MOUSEMOTION), false, std::nullopt, std::nullopt},
      {"mouse release gives nothing", of_type(SDL_MOUSEBUTTONUP), true, pointer_inside,
       std::nullopt},
      {"finger release gives nothing", of_type(SDL_FINGERUP), true, pointer_inside, std::nullopt},
      {"mouse wheel gives nothing", of_type(SDL_MOUSEWHEEL), false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Point> got = touch_pos_with(c.event, 1440, 900, c.web, c.metrics);
    // A mismatch ends the whole test here, because the lines below read both optionals and reading
    // an empty one is undefined. Rows that expect no position are finished after this check.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->x, c.expected->x);
      EXPECT_EQ(got->y, c.expected->y);
    }
  }
}

// The mapping on its own, without the fallbacks of PressPositionRules: where a press would go on
// to the fractions, this gives no point. The client position is passed as arguments, so the
// metrics leave theirs empty.
TEST(PlatformTouch, ClientMappingNeedsUsableMetrics) {
  struct Case {
    const char* name;
    double client_x;
    double client_y;
    std::optional<CanvasMetrics> metrics;
    std::optional<Point> expected;
  };
  // The corner row gives (0, 0), a real position that must stay distinct from no result.
  const Case cases[] = {
      {"half-size canvas centre", 460, 275, half_size_canvas(std::nullopt, std::nullopt),
       Point{720, 450}},
      {"canvas top-left corner", 100, 50, half_size_canvas(std::nullopt, std::nullopt),
       Point{0, 0}},
      {"no metrics", 460, 275, std::nullopt, std::nullopt},
      {"top missing", 460, 275,
       with_canvas(half_size_canvas(std::nullopt, std::nullopt), 100, std::nullopt, 720, 450),
       std::nullopt},
      {"height 0", 460, 275,
       with_canvas(half_size_canvas(std::nullopt, std::nullopt), 100, 50, 720, 0),
       std::nullopt},
      {"client NaN", NaN, 275, half_size_canvas(std::nullopt, std::nullopt), std::nullopt},
      {"client infinite", 460, -INF, half_size_canvas(std::nullopt, std::nullopt),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Point> got =
        map_web_client_to_screen(1440, 900, c.client_x, c.client_y, c.metrics);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->x, c.expected->x);
      EXPECT_EQ(got->y, c.expected->y);
    }
  }
}

// Infinities go to the nearer end and NaN to the lower one, so the result can always be converted
// to a coordinate. Clamping cannot replace the check for NaN, though: a finger fraction of NaN
// must give no position, not the edge.
TEST(PlatformTouch, ClampKeepsValuesInRange) {
  struct Case {
    double value;
    double expected;
  };
  const Case cases[] = {{0.5, 0.5}, {-2.0, 0.0}, {3.0, 1.0},  {0.0, 0.0},
                        {1.0, 1.0}, {INF, 1.0},  {-INF, 0.0}, {NaN, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Exact comparison is fine here, since each result is either the input itself or one of the
    // bounds.
    EXPECT_EQ(clamp_to_range(c.value, 0.0, 1.0), c.expected);
  }
}

TEST(PlatformTouch, ScreenSizeComesFromTheCurrentSurface) {
  // A desktop build reads no metrics: a finger press scales by the screen's own size.
  const Screen screen(800, 600);
  // The screen differs from the 1440 by 900 used above, so a fixed size would show: 0.5 * 800 =
  // 400 and 0.25 * 600 = 150, where the other size gives 720 and 225.
  const std::optional<Point> got = get_touch_pos(finger_down(0.5f, 0.25f), screen);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->x, 400);
  EXPECT_EQ(got->y, 150);
  // A mouse press is already in surface pixels, so the screen's size must not scale it.
  const std::optional<Point> mouse = get_touch_pos(mouse_down({12, 34}), screen);
  ASSERT_TRUE(mouse.has_value());
  EXPECT_EQ(mouse->x, 12);
  EXPECT_EQ(mouse->y, 34);
}
