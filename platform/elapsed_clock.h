// A clock for measuring how long something took in real time: it keeps counting while the
// computer sleeps, and setting the wall clock (by hand, by time synchronisation, or at the
// change to or from daylight saving time) does not move it. Each system gives it its own way.
#pragma once

#include <chrono>

// Meets the standard's Clock requirements, so durations between two readings are ordinary
// std::chrono durations. Readings mean nothing on their own; only their differences count.
struct ElapsedClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ElapsedClock>;
  // False in the browser build, whose only clock that counts through sleep is the wall clock.
  static const bool is_steady;

  // Linux: the time since boot including sleep (CLOCK_BOOTTIME); macOS: CLOCK_MONOTONIC,
  // which counts through sleep there; Windows: the tick count, which includes sleep; the
  // browser: the system's UTC clock. Never fails.
  static time_point now() noexcept;
};
