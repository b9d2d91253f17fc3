#include <time.h>

#include "vcl/Backends.hpp"

namespace Backends {

// No screen and no input: only the next timer can wake the loop.
void THeadlessBackend::Wait(std::optional<std::int64_t> deadline) {
  timespec until{};
  if (deadline) {
    until.tv_sec = static_cast<time_t>(*deadline / 1000);
    until.tv_nsec = static_cast<long>(*deadline % 1000) * 1'000'000;
  } else {
    until.tv_sec = static_cast<time_t>(1) << 40;
  }
#ifdef CLOCK_BOOTTIME
  clock_nanosleep(CLOCK_BOOTTIME, TIMER_ABSTIME, &until, nullptr);
#else
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
#endif
}

}  // namespace Backends
