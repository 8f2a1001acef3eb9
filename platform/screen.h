// The drawing surface everything is drawn on: a window's surface, or an offscreen
// surface for tests and benchmarks. The window's surface is fetched anew on each use,
// so it stays valid after the user resizes the window.
#pragma once

#include "platform/sdl_handles.h"

class Screen {
 public:
  // The surface of `window` (not owned).
  explicit Screen(SDL_Window* window);
  // An offscreen surface of the given size in the window format the game uses.
  Screen(int width, int height);

  // The current drawing surface; never null after successful construction.
  SDL_Surface* surface() const;
  int width() const { return surface()->w; }
  int height() const { return surface()->h; }
  // Shows the surface in the window; does nothing offscreen.
  void present() const;
  SDL_Window* window() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  SurfacePtr offscreen_;
};
