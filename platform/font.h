// A TrueType face opened at a pixel size: measuring, line size and antialiased rendering.
// Measurements and rendered texts are cached per font, since a screen shows the same texts
// frame after frame; the caches are bounded and simply start over when full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/sdl_handles.h"
#include "platform/geometry.h"

struct TextSize {
  int width = 0;
  int height = 0;
};

class Font {
 public:
  // Takes ownership of an open font; `pixel_size` is the size it was opened at.
  Font(TtfFontPtr font, int pixel_size);

  // Rendered width and height of `text` (UTF-8); {0, line height} for an empty text.
  TextSize size(std::string_view text) const;
  // Recommended spacing between the tops of two lines.
  int line_size() const;
  int pixel_size() const { return pixel_size_; }
  // `text` rendered antialiased in `color` into an image with alpha; nullptr when the
  // text is empty or rendering fails.
  SurfacePtr render(std::string_view text, Color color) const;
  // The same image, kept by the font and reused while the cache holds it; valid until the
  // next call of render_cached on this font. nullptr as for render.
  SDL_Surface* render_cached(std::string_view text, Color color) const;

  TTF_Font* raw() const { return font_.get(); }

 private:
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  template <typename Value>
  using TextMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

  TtfFontPtr font_;
  int pixel_size_;
  mutable TextMap<TextSize> sizes_;
  // Rendered texts by colour, then text; `rendered_bytes_` bounds their memory.
  mutable std::unordered_map<std::uint32_t, TextMap<SurfacePtr>> rendered_;
  mutable std::size_t rendered_bytes_ = 0;
};
