#include "core/Clock.hpp"

#include <time.h>

#include "core/LocalTime.hpp"

namespace Platform {

namespace {

// Each thread converts its own readings, so none sees another's half-written second.
thread_local TLocalTimeCache localTime;

// Local wall-clock time from the system. The zone is read again once per second of the clock
// (see TLocalTimeCache), so a change of TZ or of the system's zone file shows within a second.
class TSystemClock final : public TClockSource {
 public:
  SysUtils::TDateTime LocalNow() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return localTime.LocalTime(now);
  }

  // Keeps counting through a suspend, so a tick that fell due meanwhile comes at once on resume.
  std::int64_t MonotonicMs() override {
    timespec now{};
#ifdef CLOCK_BOOTTIME
    clock_gettime(CLOCK_BOOTTIME, &now);
#else
    clock_gettime(CLOCK_MONOTONIC, &now);
#endif
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
  }
};

}  // namespace

TClockSource& SystemClock() {
  static TSystemClock clock;
  return clock;
}

}  // namespace Platform
