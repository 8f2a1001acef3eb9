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

TEST(ToolkitNav, RingEdgeMakesTheRingStandOutOnPanelAndGround) {
  test_support::ensure_sdl();
  // The palette's ground, answer panel, ring and dark edge.
  const Color ground{251, 249, 252};
  const Color white{255, 255, 255};
  const Color accent{250, 191, 96};
  const Color edge{48, 50, 62};
  EXPECT_LT(test_support::contrast_ratio(accent, white), 3.0) << "the ring alone is too faint";
  EXPECT_LT(test_support::contrast_ratio(accent, ground), 3.0);

  const Rect item{60, 60, 400, 115};
  SurfacePtr plain(test_support::make_surface(520, 240, ground));
  draw_panel(plain.get(), item, white, {196, 176, 214}, 18, 3);
  SurfacePtr edged(SDL_ConvertSurface(plain.get(), plain->format, 0));
  draw_rect_focus(plain.get(), item, accent);
  draw_rect_focus(edged.get(), item, accent, edge, 2);

  const Rect ring = focus_ring_rect(item);
  const int radius = focus_ring_radius(ring);
  // The ring keeps its place, size and colour: away from its rounded corners, every pixel
  // inside the ring's rectangle is as without the edge, and so is everything beyond the edge.
  for (int y = 0; y < plain->h; ++y) {
    for (int x = 0; x < plain->w; ++x) {
      const bool inside_ring = ring.contains({x, y});
      const bool in_corner = (x < ring.x + radius || x >= ring.right() - radius) &&
                             (y < ring.y + radius || y >= ring.bottom() - radius);
      const bool beyond_edge = !ring.inflate(4, 4).contains({x, y});
      if ((inside_ring && !in_corner) || beyond_edge) {
        ASSERT_EQ(pixel_at(edged.get(), x, y), pixel_at(plain.get(), x, y)) << x << "," << y;
      }
    }
  }
  // Along every straight side: 2 px of edge just outside the ring's 4 px, each edge pixel
  // at least 3:1 against both the ground beyond it and the white panel the ring surrounds.
  const Color panel = pixel_at(edged.get(), item.centerx(), item.centery());
  ASSERT_EQ(panel, white);
  struct Probe {
    Point edge_inner;  // the edge pixel next to the ring
    Point edge_outer;  // the edge pixel next to the ground
    Point ground;      // the ground just beyond
    Point ring;        // the ring's outermost pixel
  };
  const Probe probes[] = {
      {{260, ring.y - 1}, {260, ring.y - 2}, {260, ring.y - 3}, {260, ring.y}},
      {{260, ring.bottom()}, {260, ring.bottom() + 1}, {260, ring.bottom() + 2}, {260, ring.bottom() - 1}},
      {{ring.x - 1, 117}, {ring.x - 2, 117}, {ring.x - 3, 117}, {ring.x, 117}},
      {{ring.right(), 117}, {ring.right() + 1, 117}, {ring.right() + 2, 117}, {ring.right() - 1, 117}},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(std::to_string(p.edge_inner.x) + "," + std::to_string(p.edge_inner.y));
    EXPECT_EQ(pixel_at(edged.get(), p.ring.x, p.ring.y), accent);
    EXPECT_EQ(pixel_at(edged.get(), p.ground.x, p.ground.y), ground);
    for (const Point at : {p.edge_inner, p.edge_outer}) {
      const Color seen = pixel_at(edged.get(), at.x, at.y);
      EXPECT_EQ(seen, edge);
      EXPECT_GE(test_support::contrast_ratio(seen, pixel_at(edged.get(), p.ground.x, p.ground.y)), 3.0);
      EXPECT_GE(test_support::contrast_ratio(seen, panel), 3.0);
    }
  }
  // Round the corners too the edge stays dark: on the diagonal out of each corner of the
  // ring, some pixel between the ring and the ground is at least 3:1 against the ground.
  const Point corners[4][2] = {{{ring.x, ring.y}, {-1, -1}},
                               {{ring.right() - 1, ring.y}, {1, -1}},
                               {{ring.x, ring.bottom() - 1}, {-1, 1}},
                               {{ring.right() - 1, ring.bottom() - 1}, {1, 1}}};
  for (const auto& [corner, out] : corners) {
    // From the corner's arc centre outward along the diagonal.
    const Point centre{corner.x - out.x * (radius - 1), corner.y - out.y * (radius - 1)};
    double strongest = 1.0;
    for (int step = 0; step < radius + 6; ++step) {
      const Point at{centre.x + out.x * step, centre.y + out.y * step};
      if (at.x < 0 || at.y < 0 || at.x >= edged->w || at.y >= edged->h) break;
      strongest = std::max(strongest, test_support::contrast_ratio(pixel_at(edged.get(), at.x, at.y), ground));
    }
    EXPECT_GE(strongest, 3.0) << "corner " << corner.x << "," << corner.y;
  }
  test_support::save_picture(edged.get(), "focus_ring_with_edge");
}
