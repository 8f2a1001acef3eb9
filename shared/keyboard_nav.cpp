// Arrow-key focus movement scored by distance along the key's direction, then offset
// across it, then straight-line distance, then list order; and the focus ring drawn as a
// rounded outline.
#include "shared/keyboard_nav.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "shared/raster.h"

namespace {

// The ring's corner radius never drops below this, even on rings too small to hold it.
constexpr int MIN_RING_RADIUS = 8;

bool is_arrow(SDL_Keycode key) {
  return key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN;
}

bool is_horizontal(SDL_Keycode key) { return key == SDLK_LEFT || key == SDLK_RIGHT; }

std::pair<int, int> _rect_center(const Rect& rect) { return {rect.centerx(), rect.centery()}; }

// True when a centre offset by (dx, dy) from the current one lies strictly in the key's
// direction.
bool _direction_matches(SDL_Keycode key, int dx, int dy) {
  switch (key) {
    case SDLK_LEFT: return dx < 0;
    case SDLK_RIGHT: return dx > 0;
    case SDLK_UP: return dy < 0;
    default: return dy > 0;
  }
}

// Distance along the key's direction.
int _primary_delta(SDL_Keycode key, int dx, int dy) {
  switch (key) {
    case SDLK_LEFT: return -dx;
    case SDLK_RIGHT: return dx;
    case SDLK_UP: return -dy;
    default: return dy;
  }
}

// Offset across the key's direction.
int _secondary_delta(SDL_Keycode key, int dx, int dy) {
  return is_horizontal(key) ? std::abs(dy) : std::abs(dx);
}

}  // namespace

int move_rect_focus(std::span<const Rect> rects, std::optional<int> current_index, SDL_Keycode key) {
  if (rects.empty()) return 0;
  const int count = static_cast<int>(rects.size());
  const int current =
      (current_index && *current_index >= 0 && *current_index < count) ? *current_index : 0;
  assert(is_arrow(key) && "move_rect_focus takes only the four arrow keys");
  if (!is_arrow(key)) return current;

  const auto [cx, cy] = _rect_center(rects[current]);
  using Score = std::tuple<int, int, double, int>;
  std::optional<Score> best;
  for (int i = 0; i < count; ++i) {
    if (i == current) continue;
    const auto [ox, oy] = _rect_center(rects[i]);
    const int dx = ox - cx;
    const int dy = oy - cy;
    if (!_direction_matches(key, dx, dy)) continue;
    const Score score{_primary_delta(key, dx, dy), _secondary_delta(key, dx, dy),
                      std::hypot(static_cast<double>(dx), static_cast<double>(dy)), i};
    if (!best || score < *best) best = score;
  }
  if (best) return std::get<3>(*best);

  // No candidate: go to the extreme line in the key's direction, closest across.
  const bool horizontal = is_horizontal(key);
  const bool toward_smaller = key == SDLK_LEFT || key == SDLK_UP;
  const auto along = [horizontal](const Rect& r) { return horizontal ? r.centerx() : r.centery(); };
  const auto across = [horizontal](const Rect& r) { return horizontal ? r.centery() : r.centerx(); };
  int line = along(rects[0]);
  for (const Rect& r : rects) line = toward_smaller ? std::min(line, along(r)) : std::max(line, along(r));
  const int current_across = across(rects[current]);
  int chosen = -1;
  int chosen_distance = 0;
  for (int i = 0; i < count; ++i) {
    if (along(rects[i]) != line) continue;
    const int distance = std::abs(across(rects[i]) - current_across);
    if (chosen < 0 || distance < chosen_distance) {
      chosen = i;
      chosen_distance = distance;
    }
  }
  return chosen;
}

Rect focus_ring_rect(Rect rect, int padding) { return rect.inflate(2 * padding, 2 * padding); }

int focus_ring_radius(Rect ring, int radius) {
  return std::max(MIN_RING_RADIUS,
                  std::min({radius, floor_div(ring.width, 2), floor_div(ring.height, 2)}));
}

void draw_rect_focus(SDL_Surface* screen, Rect rect, Color color, int padding, int width,
                     int radius) {
  const Rect ring = focus_ring_rect(rect, padding);
  stroke_rounded_rect(screen, ring, color, width, focus_ring_radius(ring, radius));
}

void draw_rect_focus(SDL_Surface* screen, Rect rect, Color color, Color edge_color,
                     int edge_width, int padding, int width, int radius) {
  const Rect ring = focus_ring_rect(rect, padding);
  const int ring_radius = focus_ring_radius(ring, radius);
  if (edge_width > 0) {
    // Concentric with the ring, and one pixel wider inward so that it runs under the ring's
    // outer pixel: the ring, drawn over it, then blends its smoothed corners onto the edge
    // rather than leaving a seam of ground between the two.
    const int under = std::min(1, std::max(0, width));
    stroke_rounded_rect(screen, ring.inflate(2 * edge_width, 2 * edge_width), edge_color,
                        edge_width + under, ring_radius + edge_width);
  }
  stroke_rounded_rect(screen, ring, color, width, ring_radius);
}
