#include <windows.h>

#include "core/Clock.hpp"

namespace Platform {

namespace {

// Local wall-clock time from the system, which applies the zone and its daylight rules.
class TSystemClock final : public TClockSource {
 public:
  SysUtils::TDateTime LocalNow() override {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return SysUtils::EncodeDate(local.wYear, local.wMonth, local.wDay) +
           SysUtils::EncodeTime(local.wHour, local.wMinute, local.wSecond > 59 ? 59 : local.wSecond,
                                local.wMilliseconds);
  }

  // The tick count goes on through a suspend, so a tick that fell due meanwhile comes at once on
  // resume.
  std::int64_t MonotonicMs() override { return static_cast<std::int64_t>(GetTickCount64()); }
};

}  // namespace

TClockSource& SystemClock() {
  static TSystemClock clock;
  return clock;
}

}  // namespace Platform
