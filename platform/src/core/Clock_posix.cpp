#include <time.h>

#include "core/Clock.hpp"
#include "core/MonotonicClock_posix.hpp"

namespace Platform {

void ReadTimeZone() {
  tzset();  // TZ, or the system's zone file
}

// localtime_r keeps to the zone last read: it looks at neither TZ nor the zone file again.
[[gnu::hot]] bool ToLocalTime(std::time_t second, std::tm& local) {
  return localtime_r(&second, &local) != nullptr;
}

[[gnu::hot]] SysUtils::TLocalTimeCache::TReading RealTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return {now.tv_sec, now.tv_nsec};
}

std::int64_t MonotonicNowMs() {
  timespec now{};
  clock_gettime(MonotonicClockId, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace Platform
