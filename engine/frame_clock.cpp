// Frame pacing on SDL's high-resolution counter with SDL_Delay as the sleep.
#include "engine/frame_clock.h"

#include <SDL.h>

void FrameClock::tick(int fps) {
  const std::uint64_t frequency = SDL_GetPerformanceFrequency();
  if (last_tick_ != 0 && fps > 0) {
    const std::uint64_t share = frequency / static_cast<std::uint64_t>(fps);
    const std::uint64_t elapsed = SDL_GetPerformanceCounter() - last_tick_;
    if (elapsed < share) {
      // Rounded up, so that frames never start more often than fps times a second.
      const std::uint64_t remaining_ms = ((share - elapsed) * 1000 + frequency - 1) / frequency;
      SDL_Delay(static_cast<Uint32>(remaining_ms));
    }
  }
  last_tick_ = SDL_GetPerformanceCounter();
}
