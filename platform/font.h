// A TrueType face opened at a pixel size: measuring, line size and antialiased rendering.
#pragma once

#include <string_view>

#include "platform/sdl_handles.h"
#include "shared/geometry.h"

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

  TTF_Font* raw() const { return font_.get(); }

 private:
  TtfFontPtr font_;
  int pixel_size_;
};
