// The window surface or an offscreen surface of the same pixel format.
#include "platform/screen.h"

#include <cassert>

Screen::Screen(SDL_Window* window) : window_(window) {
  assert(window != nullptr && "a screen needs an open window");
}

Screen::Screen(int width, int height)
    : offscreen_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888)) {
  assert(offscreen_ && "could not create an offscreen surface");
}

SDL_Surface* Screen::surface() const {
  return window_ ? SDL_GetWindowSurface(window_) : offscreen_.get();
}

void Screen::present() const {
  if (window_) SDL_UpdateWindowSurface(window_);
}
