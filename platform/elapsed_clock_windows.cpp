// The elapsed-time clock on Windows: the tick count, which goes on counting while the
// computer sleeps or hibernates (QueryUnbiasedInterruptTime, the other monotonic count,
// leaves that time out, so a session with the lid closed for two hours would read minutes).
#include "platform/elapsed_clock.h"

#include "platform/windows_api.h"

const bool ElapsedClock::is_steady = true;

// Milliseconds since the system started, sleep and hibernation included; its steps of 10 to
// 16 ms are far finer than the whole seconds durations are counted in.
ElapsedClock::time_point ElapsedClock::now() noexcept {
  return time_point(std::chrono::milliseconds(GetTickCount64()));
}
