// Font measuring and rendering through SDL2_ttf.
#include "platform/font.h"

#include <string>

namespace {

// Bounds of the per-font caches; a full cache is emptied and fills again with what is shown.
constexpr std::size_t MAX_CACHED_SIZES = 4096;
constexpr std::size_t MAX_RENDERED_BYTES = 16u << 20;

}  // namespace

Font::Font(TtfFontPtr font, int pixel_size) : font_(std::move(font)), pixel_size_(pixel_size) {}

TextSize Font::size(std::string_view text) const {
  if (text.empty()) return {0, TTF_FontHeight(font_.get())};
  if (auto found = sizes_.find(text); found != sizes_.end()) return found->second;
  const std::string owned(text);
  int w = 0;
  int h = 0;
  if (TTF_SizeUTF8(font_.get(), owned.c_str(), &w, &h) != 0) return {0, 0};
  if (sizes_.size() >= MAX_CACHED_SIZES) sizes_.clear();
  sizes_.emplace(owned, TextSize{w, h});
  return {w, h};
}

int Font::line_size() const { return TTF_FontLineSkip(font_.get()); }

SurfacePtr Font::render(std::string_view text, Color color) const {
  if (text.empty()) return nullptr;
  const std::string owned(text);
  const SDL_Color fg{color.r, color.g, color.b, 255};
  return SurfacePtr(TTF_RenderUTF8_Blended(font_.get(), owned.c_str(), fg));
}

SDL_Surface* Font::render_cached(std::string_view text, Color color) const {
  if (text.empty()) return nullptr;
  const std::uint32_t key = (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
  TextMap<SurfacePtr>& by_text = rendered_[key];
  if (auto found = by_text.find(text); found != by_text.end()) return found->second.get();
  SurfacePtr image = render(text, color);
  if (!image) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(image->pitch) * static_cast<std::size_t>(image->h);
  if (rendered_bytes_ + bytes > MAX_RENDERED_BYTES) {
    rendered_.clear();
    rendered_bytes_ = 0;
  }
  rendered_bytes_ += bytes;
  SDL_Surface* kept = image.get();
  rendered_[key].emplace(std::string(text), std::move(image));
  return kept;
}
