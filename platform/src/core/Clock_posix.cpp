#include <time.h>

#include "core/Clock.hpp"
#include "core/MonotonicClock_posix.hpp"
#include "vcl/SysUtils.hpp"

namespace Platform {

bool ToLocalTime(std::time_t second, std::tm& local) {
  tzset();  // TZ, or the system's zone file
  return localtime_r(&second, &local) != nullptr;
}

std::int64_t MonotonicNowMs() {
  timespec now{};
  clock_gettime(MonotonicClockId, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace Platform

namespace SysUtils {

namespace {

// Each thread converts its own readings, so none sees another's half-written second.
thread_local TLocalTimeCache localTime;

class TSystemClock final : public TClockSource {
 public:
  TDateTime LocalNow() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return localTime.LocalTime({now.tv_sec, now.tv_nsec});
  }
  std::int64_t MonotonicMs() override { return Platform::MonotonicNowMs(); }
};

}  // namespace

TClockSource& SystemClock() {
  static TSystemClock clock;
  return clock;
}

}  // namespace SysUtils
