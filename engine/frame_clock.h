// Paces the frame loop: at most a given number of frame starts per second, sleeping (never
// spinning) for the rest of a frame's share. A late frame does not wait, and lost time is
// not made up later.
#pragma once

#include <cstdint>

class FrameClock {
 public:
  // Waits until 1/fps seconds have passed since the previous tick returned.
  void tick(int fps);

 private:
  std::uint64_t last_tick_ = 0;  // performance counter at the previous tick's return
};
