// A content block: one text that the hosting page draws over a rectangle of the logical
// screen in the browser build, with its style entries in the order the producer gave them.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/geometry.h"

// A style entry's value: a whole number, a fraction, a text (colours are sent as #rrggbb),
// or a sequence of numbers (a colour's components before conversion).
using StyleValue = std::variant<long long, double, std::string, std::vector<int>>;
using StyleEntry = std::pair<std::string, StyleValue>;

struct ContentBlock {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  std::string text;
  std::vector<StyleEntry> style;

  friend bool operator==(const ContentBlock&, const ContentBlock&) = default;
};

// A colour as a style value, before its conversion to text.
inline StyleValue style_color(Color color) { return std::vector<int>{color.r, color.g, color.b}; }
