#include <windows.h>

#include <time.h>

#include "core/Clock.hpp"
#include "vcl/SysUtils.hpp"

namespace Platform {

bool ToLocalTime(std::time_t second, std::tm& local) {
  _tzset();  // TZ when it is set, the system's settings otherwise
  return localtime_s(&local, &second) == 0;
}

// The tick count goes on through a suspend.
std::int64_t MonotonicNowMs() {
  return static_cast<std::int64_t>(GetTickCount64());
}

}  // namespace Platform

namespace SysUtils {

namespace {

// 100-nanosecond steps from 1601 to 1970, where the real-time clock's count begins.
constexpr std::int64_t FileTimeAtUnixEpoch = 116'444'736'000'000'000;

thread_local TLocalTimeCache localTime;

class TSystemClock final : public TClockSource {
 public:
  TDateTime LocalNow() override {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::int64_t steps =
        (static_cast<std::int64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) -
        FileTimeAtUnixEpoch;
    return localTime.LocalTime({steps / 10'000'000, static_cast<long>(steps % 10'000'000) * 100});
  }
  std::int64_t MonotonicMs() override { return Platform::MonotonicNowMs(); }
};

}  // namespace

TClockSource& SystemClock() {
  static TSystemClock clock;
  return clock;
}

}  // namespace SysUtils
