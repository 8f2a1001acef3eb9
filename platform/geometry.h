// Integer rectangles, anchors and RGB colours: the plain geometry every screen of the
// family of games lays out with. No SDL here, so content and tests can use it freely.
#pragma once

#include <cstdint>
#include <utility>

// Halving that rounds toward negative infinity, as every "rounded down" half in the layout.
constexpr int floor_div(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

struct Point {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(Point, Point) = default;
};

// A width and a height in pixels.
struct Size {
  int width = 0;
  int height = 0;
  friend constexpr bool operator==(Size, Size) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  constexpr int right() const { return x + width; }
  constexpr int bottom() const { return y + height; }
  constexpr int centerx() const { return x + floor_div(width, 2); }
  constexpr int centery() const { return y + floor_div(height, 2); }
  constexpr Point center() const { return {centerx(), centery()}; }

  // Grown by dx in width and dy in height about the same centre; the position moves by
  // half the amount, truncated toward zero.
  constexpr Rect inflate(int dx, int dy) const {
    return {x - dx / 2, y - dy / 2, width + dx, height + dy};
  }

  // x <= px < right and y <= py < bottom.
  constexpr bool contains(Point p) const {
    return x <= p.x && p.x < right() && y <= p.y && p.y < bottom();
  }

  // Rectangles of a given size placed so that an anchor falls on a point.
  static constexpr Rect centered_at(int w, int h, Point c) {
    return {c.x - floor_div(w, 2), c.y - floor_div(h, 2), w, h};
  }
  static constexpr Rect midleft_at(int w, int h, Point p) {
    return {p.x, p.y - floor_div(h, 2), w, h};
  }
  static constexpr Rect midtop_at(int w, int h, Point p) {
    return {p.x - floor_div(w, 2), p.y, w, h};
  }
  static constexpr Rect topright_at(int w, int h, Point p) { return {p.x - w, p.y, w, h}; }
  static constexpr Rect topleft_at(int w, int h, Point p) { return {p.x, p.y, w, h}; }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend constexpr bool operator==(Color, Color) = default;
};
