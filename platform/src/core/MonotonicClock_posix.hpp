#pragma once

#include <time.h>

namespace Platform {

// The clock of timer deadlines and waits: it keeps counting through a suspend.
#ifdef CLOCK_BOOTTIME
constexpr clockid_t MonotonicClockId = CLOCK_BOOTTIME;
#else
constexpr clockid_t MonotonicClockId = CLOCK_MONOTONIC;
#endif

}  // namespace Platform
