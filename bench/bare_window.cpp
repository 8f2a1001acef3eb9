// The reference the game's process is measured against: a bare SDL2 program that opens a
// resizable 1440 x 900 window and, 60 times a second, polls its events, clears the window
// surface to the game's background colour and presents it. Plain SDL2, nothing of the game.
// Ends with status 0 when the window is closed (or SIGTERM arrives, which SDL turns into a
// quit event).
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

constexpr int WIDTH = 1440;
constexpr int HEIGHT = 900;
constexpr int FPS = 60;
constexpr SDL_Color BACKGROUND{251, 249, 252, 255};

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

// Waits until 1/fps seconds have passed since the previous call returned, sleeping with
// SDL_Delay for the rest of the share rounded up to whole milliseconds, as the game's frame
// clock does; a late frame does not wait.
class Pacer {
 public:
  void tick() {
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    if (last_ != 0) {
      const std::uint64_t share = frequency / FPS;
      const std::uint64_t elapsed = SDL_GetPerformanceCounter() - last_;
      if (elapsed < share) {
        SDL_Delay(static_cast<Uint32>(((share - elapsed) * 1000 + frequency - 1) / frequency));
      }
    }
    last_ = SDL_GetPerformanceCounter();
  }

 private:
  std::uint64_t last_ = 0;
};

int run() {
  std::unique_ptr<SDL_Window, WindowDeleter> window(SDL_CreateWindow(
      "bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH, HEIGHT, SDL_WINDOW_RESIZABLE));
  if (!window) {
    std::fprintf(stderr, "bare_window: cannot open the window: %s\n", SDL_GetError());
    return 1;
  }
  Pacer pacer;
  bool running = true;
  while (running) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = false;
    }
    // Asked for every frame: a resize replaces the window's surface.
    SDL_Surface* surface = SDL_GetWindowSurface(window.get());
    if (surface == nullptr) {
      std::fprintf(stderr, "bare_window: no window surface: %s\n", SDL_GetError());
      return 1;
    }
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGB(surface->format, BACKGROUND.r, BACKGROUND.g, BACKGROUND.b));
    SDL_UpdateWindowSurface(window.get());
    pacer.tick();
  }
  return 0;
}

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "bare_window: cannot start SDL video: %s\n", SDL_GetError());
    return 1;
  }
  const int status = run();
  SDL_Quit();
  return status;
}
