#include "Clock.hpp"

#include <time.h>

#include "vcl/System.hpp"

namespace Platform {

namespace {

// Local wall-clock time from the system. The zone is read again at every call (tzset), so a
// change of TZ or of the system's zone file shows at the next reading.
class TSystemClock final : public TClockSource {
 public:
  SysUtils::TDateTime LocalNow() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tzset();
    tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) {
      throw System::EConvertError("The system clock cannot be read as a local time");
    }
    return SysUtils::EncodeDate(static_cast<std::uint16_t>(local.tm_year + 1900),
                                static_cast<std::uint16_t>(local.tm_mon + 1),
                                static_cast<std::uint16_t>(local.tm_mday)) +
           SysUtils::EncodeTime(static_cast<std::uint16_t>(local.tm_hour),
                                static_cast<std::uint16_t>(local.tm_min),
                                static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                                static_cast<std::uint16_t>(now.tv_nsec / 1'000'000));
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

TSystemClock systemClock;
TClockSource* current = &systemClock;

}  // namespace

TClockSource& Clock() {
  return *current;
}
void SetClock(TClockSource* source) {
  current = source ? source : &systemClock;
}

}  // namespace Platform
