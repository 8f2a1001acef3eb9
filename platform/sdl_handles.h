// Owning handles for SDL resources, so that surfaces, fonts and windows are released
// exactly once whatever path the code takes.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct TtfFontDeleter {
  void operator()(TTF_Font* font) const {
    // A font must not outlive the font library; closing after TTF_Quit would crash.
    if (TTF_WasInit()) TTF_CloseFont(font);
  }
};
struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using TtfFontPtr = std::unique_ptr<TTF_Font, TtfFontDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
