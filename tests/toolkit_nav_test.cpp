// Arrow-key focus movement among rectangles, and the focus ring's geometry and pixels.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shared/keyboard_nav.h"
#include "shared/senior_helpers.h"
#include "tests/test_support.h"

using test_support::any_pixel_differs;
using test_support::pixel_at;

namespace {

// A 20 × 20 rectangle whose centre is (x, y).
Rect centred(int x, int y) { return Rect::centered_at(20, 20, {x, y}); }

const std::vector<Rect> COLUMN = {
    {160, 328, 1120, 115}, {160, 467, 1120, 115}, {160, 606, 1120, 115}, {160, 745, 1120, 115}};
const std::vector<Rect> GRID = {
    {100, 100, 500, 120}, {624, 100, 500, 120}, {100, 244, 500, 120}, {624, 244, 500, 120}};
const std::vector<Rect> THREE(GRID.begin(), GRID.begin() + 3);
const std::vector<SDL_Keycode> ALL_KEYS = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};

}  // namespace

TEST(ToolkitNav, MovesFocusAsInTheWorkedCases) {
  struct Case {
    std::string name;
    std::vector<Rect> rects;
    std::optional<int> current;
    std::vector<SDL_Keycode> keys;
    int expected;
  };
  const std::vector<Case> cases = {
      {"column: down to the nearest below", COLUMN, 1, {SDLK_DOWN}, 2},
      {"column: up", COLUMN, 1, {SDLK_UP}, 0},
      {"column: down at the bottom stays", COLUMN, 3, {SDLK_DOWN}, 3},
      {"column: up at the top stays", COLUMN, 0, {SDLK_UP}, 0},
      {"column: sideways stays", COLUMN, 1, {SDLK_LEFT, SDLK_RIGHT}, 1},
      {"column: out of range starts from 0", COLUMN, 7, {SDLK_DOWN}, 1},
      {"column: negative starts from 0", COLUMN, -1, {SDLK_DOWN}, 1},
      {"column: absent starts from 0", COLUMN, std::nullopt, {SDLK_DOWN}, 1},
      {"column: absent, up stays on 0", COLUMN, std::nullopt, {SDLK_UP}, 0},
      {"grid: right prefers the same row", GRID, 0, {SDLK_RIGHT}, 1},
      {"grid: up prefers the same column", GRID, 3, {SDLK_UP}, 1},
      {"grid: left prefers the same row", GRID, 3, {SDLK_LEFT}, 2},
      {"grid: right at the edge stays", GRID, 1, {SDLK_RIGHT}, 1},
      {"grid: left at the edge stays", GRID, 2, {SDLK_LEFT}, 2},
      {"three: down into the other column", THREE, 1, {SDLK_DOWN}, 2},
      {"three: right from the lower row", THREE, 2, {SDLK_RIGHT}, 1},
      {"distance along counts before offset across",
       {centred(0, 0), centred(100, 300), centred(300, 0)}, 0, {SDLK_RIGHT}, 1},
      {"offset across counts before list order",
       {centred(0, 0), centred(100, 60), centred(100, -40)}, 0, {SDLK_RIGHT}, 2},
      {"equal scores: the earlier rectangle",
       {centred(0, 0), centred(100, 50), centred(100, -50)}, 0, {SDLK_RIGHT}, 1},
      {"equal scores, mirrored order: the earlier rectangle",
       {centred(0, 0), centred(100, -50), centred(100, 50)}, 0, {SDLK_RIGHT}, 1},
      {"leftward and upward distances are positive",
       {centred(500, 500), centred(100, 500), centred(400, 500), centred(500, 50), centred(500, 300)},
       0, {SDLK_LEFT}, 2},
      {"upward nearest", {centred(500, 500), centred(100, 500), centred(400, 500), centred(500, 50), centred(500, 300)},
       0, {SDLK_UP}, 4},
      {"empty list", {}, 3, ALL_KEYS, 0},
      {"empty list, absent index", {}, std::nullopt, ALL_KEYS, 0},
      {"lone rectangle", {{10, 10, 50, 50}}, 0, ALL_KEYS, 0},
      {"same centre, from the second: the first", {{0, 0, 10, 10}, {2, 2, 6, 6}}, 1, ALL_KEYS, 0},
      {"same centre, from the first: stays", {{0, 0, 10, 10}, {2, 2, 6, 6}}, 0, ALL_KEYS, 0},
  };
  for (const Case& c : cases) {
    for (const SDL_Keycode key : c.keys) {
      EXPECT_EQ(move_rect_focus(c.rects, c.current, key), c.expected)
          << c.name << " (" << SDL_GetKeyName(key) << ")";
    }
  }
}

TEST(ToolkitNav, RingGeometry) {
  struct Case { Rect item; int padding; int radius; Rect ring; int ring_radius; };
  const Case cases[] = {
      {{160, 328, 1120, 115}, 6, 18, {154, 322, 1132, 127}, 18},
      {{0, 0, 10, 10}, 6, 18, {-6, -6, 22, 22}, 11},
      {{5, 5, 2, 2}, 6, 18, {-1, -1, 14, 14}, 8},    // under 16 px: 8 even so
      {{5, 5, 40, 9}, 0, 18, {5, 5, 40, 9}, 8},
      {{0, 0, 300, 100}, 10, 30, {-10, -10, 320, 120}, 30},
      {{0, 0, 300, 100}, 10, 3, {-10, -10, 320, 120}, 8},
      {{0, 0, 300, 41}, 0, 30, {0, 0, 300, 41}, 20},  // half the height, rounded down
  };
  for (const Case& c : cases) {
    const Rect ring = focus_ring_rect(c.item, c.padding);
    EXPECT_EQ(ring, c.ring);
    EXPECT_EQ(focus_ring_radius(ring, c.radius), c.ring_radius);
  }
}

TEST(ToolkitNav, RingIsAnOutlineAroundTheItemThatLeavesItVisible) {
  test_support::ensure_sdl();
  const Color background{20, 30, 40};
  const Color ring_color{255, 190, 0};
  SurfacePtr s(test_support::make_surface(200, 160, background));
  const Rect item{40, 40, 100, 60};
  draw_panel(s.get(), item, {250, 250, 250}, {80, 80, 200}, 18, 3);
  SurfacePtr before(SDL_ConvertSurface(s.get(), s->format, 0));
  draw_rect_focus(s.get(), item, ring_color);

  // Every pixel of the item (a panel rounded like an answer button) is unchanged, and the
  // item's straight edges stay clear of the ring.
  int item_pixels = 0;
  for (int y = item.y; y < item.bottom(); ++y) {
    for (int x = item.x; x < item.right(); ++x) {
      if (pixel_at(before.get(), x, y) == background) continue;
      ++item_pixels;
      ASSERT_EQ(pixel_at(s.get(), x, y), pixel_at(before.get(), x, y)) << x << "," << y;
    }
  }
  EXPECT_GT(item_pixels, item.width * item.height * 9 / 10);
  // Ring rectangle (34, 34, 112, 72): 4 pixels of ring inside each straight edge, then the
  // 2-pixel gap of background before the item.
  EXPECT_EQ(pixel_at(s.get(), 34, 70), ring_color);
  EXPECT_EQ(pixel_at(s.get(), 37, 70), ring_color);
  EXPECT_EQ(pixel_at(s.get(), 38, 70), background);
  EXPECT_EQ(pixel_at(s.get(), 33, 70), background);
  EXPECT_EQ(pixel_at(s.get(), 145, 70), ring_color);
  EXPECT_EQ(pixel_at(s.get(), 90, 34), ring_color);
  EXPECT_EQ(pixel_at(s.get(), 90, 105), ring_color);
  EXPECT_EQ(pixel_at(s.get(), 90, 106), background);
  EXPECT_EQ(pixel_at(s.get(), 34, 34), background);  // the rounded corner
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, 200, 34}, background));
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 106, 200, 54}, background));
}

TEST(ToolkitNav, RingAroundATinyItemStaysInsideItsRectangle) {
  test_support::ensure_sdl();
  const Color background{0, 0, 0};
  SurfacePtr s(test_support::make_surface(40, 40, background));
  draw_rect_focus(s.get(), {15, 15, 2, 2}, {255, 255, 255});
  const Rect ring = focus_ring_rect({15, 15, 2, 2});
  EXPECT_NE(pixel_at(s.get(), ring.x, ring.centery()), background);
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, 40, ring.y}, background));
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, ring.bottom(), 40, 40 - ring.bottom()}, background));
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, ring.x, 40}, background));
  EXPECT_FALSE(any_pixel_differs(s.get(), {ring.right(), 0, 40 - ring.right(), 40}, background));
}
