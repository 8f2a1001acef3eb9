// The elapsed-time clock on Linux, macOS and in the browser build. Linux's plain monotonic
// clock stops while the computer sleeps, so a session during which a laptop lid was closed
// for two hours would read a few minutes; the clocks here count that time too.
#include <ctime>

#include "platform/elapsed_clock.h"

namespace {

[[maybe_unused]] ElapsedClock::time_point from_timespec(const timespec& reading) {
  return ElapsedClock::time_point(std::chrono::seconds(reading.tv_sec) +
                                  std::chrono::nanoseconds(reading.tv_nsec));
}

}  // namespace

#if defined(__EMSCRIPTEN__)
const bool ElapsedClock::is_steady = false;
#else
const bool ElapsedClock::is_steady = true;
#endif

ElapsedClock::time_point ElapsedClock::now() noexcept {
#if defined(__EMSCRIPTEN__)
  // A page has no clock that counts through sleep other than the wall clock, so the
  // difference of two UTC readings is the measure; setting the clock shows in it.
  return time_point(
      std::chrono::duration_cast<duration>(std::chrono::system_clock::now().time_since_epoch()));
#elif defined(__APPLE__)
  // On macOS CLOCK_MONOTONIC goes on counting while the system is asleep.
  timespec reading{};
  clock_gettime(CLOCK_MONOTONIC, &reading);
  return from_timespec(reading);
#else
  timespec reading{};
#ifdef CLOCK_BOOTTIME
  if (clock_gettime(CLOCK_BOOTTIME, &reading) == 0) return from_timespec(reading);
#endif
  // A kernel without CLOCK_BOOTTIME (before Linux 2.6.39) still has the monotonic clock.
  clock_gettime(CLOCK_MONOTONIC, &reading);
  return from_timespec(reading);
#endif
}
