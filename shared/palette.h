// A game's palette: named colours in a fixed order, looked up by their role name.
#pragma once

#include <span>
#include <string_view>

#include "platform/geometry.h"

struct NamedColor {
  std::string_view key;
  Color rgb;
};

class Palette {
 public:
  constexpr Palette() = default;
  constexpr explicit Palette(std::span<const NamedColor> entries) : entries_(entries) {}

  // The colour of `key`, or nullptr when the palette has no such entry.
  constexpr const Color* find(std::string_view key) const {
    for (const NamedColor& entry : entries_) {
      if (entry.key == key) return &entry.rgb;
    }
    return nullptr;
  }
  // The colour of `key`, or `fallback` when the palette lacks it.
  constexpr Color get(std::string_view key, Color fallback = {}) const {
    const Color* found = find(key);
    return found ? *found : fallback;
  }
  constexpr std::span<const NamedColor> entries() const { return entries_; }

 private:
  std::span<const NamedColor> entries_;
};
