// The logical picture and its window: the picture keeps the window surface's pixel format
// when that suits the drawing primitives, so that an unscaled present is a plain copy.
#include "platform/screen.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/presentation.h"

namespace {

// A 64-bit fingerprint of a surface's pixels, to tell whether a frame differs from the last
// one shown. Rows are read up to the visible width only (the pitch may carry padding); four
// independent lanes keep the multiplier busy.
std::uint64_t fingerprint(const SDL_Surface* surface) {
  constexpr std::uint64_t K = 0x9e3779b97f4a7c15ull;
  std::uint64_t lanes[4] = {K, K ^ 1, K ^ 2, K ^ 3};
  const std::size_t row_bytes = static_cast<std::size_t>(surface->w) * surface->format->BytesPerPixel;
  auto mix = [](std::uint64_t lane, std::uint64_t word) {
    lane = (lane ^ word) * K;
    return lane ^ (lane >> 31);
  };
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = static_cast<const unsigned char*>(surface->pixels) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch);
    std::size_t x = 0;
    for (; x + 32 <= row_bytes; x += 32) {
      std::uint64_t words[4];
      std::memcpy(words, row + x, sizeof words);
      for (int lane = 0; lane < 4; ++lane) lanes[lane] = mix(lanes[lane], words[lane]);
    }
    for (; x < row_bytes; ++x) lanes[0] = mix(lanes[0], row[x]);
  }
  std::uint64_t hash = static_cast<std::uint64_t>(surface->w) << 32 | static_cast<std::uint64_t>(surface->h);
  for (std::uint64_t lane : lanes) hash = mix(hash, lane);
  return hash;
}

// The format the game draws in: the window's own when it is 32-bit with whole-byte colour
// channels, else 32-bit RGB.
Uint32 picture_format(const SDL_Surface* window_surface) {
  const SDL_PixelFormat* f = window_surface->format;
  const bool whole_bytes = f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 &&
                           f->Bloss == 0 && f->Rshift % 8 == 0 && f->Gshift % 8 == 0 &&
                           f->Bshift % 8 == 0;
  return whole_bytes ? f->format : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
}

}  // namespace

Screen::Screen(SDL_Window* window, int width, int height, Color margin)
    : window_(window), margin_(margin) {
  assert(window != nullptr && "a screen needs an open window");
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  if (shown == nullptr) {
    throw std::runtime_error(std::string("cannot get the window's surface: ") + SDL_GetError());
  }
  picture_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, picture_format(shown)));
  if (!picture_) {
    throw std::runtime_error(std::string("cannot make the picture: ") + SDL_GetError());
  }
  // The picture is opaque: it is copied into the window, never blended.
  SDL_SetSurfaceBlendMode(picture_.get(), SDL_BLENDMODE_NONE);
}

Screen::Screen(int width, int height)
    : picture_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888)) {
  assert(picture_ && "could not create an offscreen surface");
}

Size Screen::window_size() const {
  if (window_ != nullptr) {
    if (const SDL_Surface* shown = SDL_GetWindowSurface(window_)) return {shown->w, shown->h};
  }
  return {width(), height()};
}

bool Screen::fills_window() const {
  if (window_ == nullptr) return false;
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0;
}

Rect Screen::picture_placement() const {
  const Size shown = window_size();
  return place_picture(shown.width, shown.height, width(), height(), fills_window());
}

std::optional<Point> Screen::to_picture(Point point) const {
  return window_to_picture(point, picture_placement(), width(), height());
}

void Screen::present_if_changed() {
  // The fingerprint costs far less than the copy to the window.
  const std::uint64_t drawn = fingerprint(picture_.get());
  if (!present_needed_ && presented_once_ && drawn == presented_fingerprint_) return;
  present();
  presented_fingerprint_ = drawn;
  presented_once_ = true;
  present_needed_ = false;
}

void Screen::present() const {
  if (window_ == nullptr) return;
  // The window's surface is fetched anew: a resized window has a new one.
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  if (shown == nullptr) return;
  const Rect placed = place_picture(shown->w, shown->h, width(), height(), fills_window());
  if (present_picture(picture_.get(), shown, placed, margin_)) SDL_UpdateWindowSurface(window_);
}

bool Screen::toggle_fullscreen() {
  if (window_ == nullptr) return false;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  // Full screen at the display's own resolution: the picture is scaled, the display's mode
  // is left alone.
  return SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}
