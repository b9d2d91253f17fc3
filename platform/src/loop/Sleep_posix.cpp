/*
 * Sleeps until an absolute monotonic time in milliseconds, so 1500 becomes 1 s and 500,000,000 ns;
 * a signal handler that runs ends the sleep early.
 */
#include <time.h>

#include "core/MonotonicClock_posix.hpp"
#include "vcl/EventLoop.hpp"

namespace EventLoop {

void SleepUntil(std::optional<std::int64_t> deadline) {
  timespec until{};
  if (deadline) {
    until.tv_sec = static_cast<time_t>(*deadline / 1000);
    until.tv_nsec = static_cast<long>(*deadline % 1000) * 1'000'000;
  } else {
    until.tv_sec = static_cast<time_t>(1) << 40;
  }
  clock_nanosleep(Platform::MonotonicClockId, TIMER_ABSTIME, &until, nullptr);
}

}  // namespace EventLoop
