#include <windows.h>

#include <time.h>

#include "core/Clock.hpp"

namespace Platform {

namespace {

// 100-nanosecond steps from 1601 to 1970, where the real-time clock's count begins.
constexpr std::int64_t FileTimeAtUnixEpoch = 116'444'736'000'000'000;

}  // namespace

void ReadTimeZone() {
  _tzset();  // TZ when it is set, the system's settings otherwise
}

bool ToLocalTime(std::time_t second, std::tm& local) {
  return localtime_s(&local, &second) == 0;
}

SysUtils::TLocalTimeCache::TReading RealTimeNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::int64_t steps =
      (static_cast<std::int64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) -
      FileTimeAtUnixEpoch;
  return {steps / 10'000'000, static_cast<long>(steps % 10'000'000) * 100};
}

// The tick count goes on through a suspend.
std::int64_t MonotonicNowMs() {
  return static_cast<std::int64_t>(GetTickCount64());
}

}  // namespace Platform
