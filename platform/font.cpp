// Font measuring and rendering through SDL2_ttf.
#include "platform/font.h"

#include <string>

Font::Font(TtfFontPtr font, int pixel_size) : font_(std::move(font)), pixel_size_(pixel_size) {}

TextSize Font::size(std::string_view text) const {
  if (text.empty()) return {0, TTF_FontHeight(font_.get())};
  const std::string owned(text);
  int w = 0;
  int h = 0;
  if (TTF_SizeUTF8(font_.get(), owned.c_str(), &w, &h) != 0) return {0, 0};
  return {w, h};
}

int Font::line_size() const { return TTF_FontLineSkip(font_.get()); }

SurfacePtr Font::render(std::string_view text, Color color) const {
  if (text.empty()) return nullptr;
  const std::string owned(text);
  const SDL_Color fg{color.r, color.g, color.b, 255};
  return SurfacePtr(TTF_RenderUTF8_Blended(font_.get(), owned.c_str(), fg));
}
