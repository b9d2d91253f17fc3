#include "core/Clock.hpp"

#include "vcl/SysUtils.hpp"
#include "vcl/System.hpp"

namespace SysUtils {

namespace {

TClockSource* installed = nullptr;

}  // namespace

TClockSource& Clock() {
  return installed != nullptr ? *installed : SystemClock();
}

void SetClock(TClockSource* source) {
  installed = source;
}

TDateTime TLocalTimeCache::LocalTime(const TReading& reading) {
  if (!FValid || reading.Seconds != FSecond) {
    std::tm local{};
    if (!Platform::ToLocalTime(static_cast<std::time_t>(reading.Seconds), local)) {
      throw System::EConvertError("The system clock cannot be read as a local time");
    }
    // A leap second shows as the second before it.
    FSecondStart = EncodeDate(static_cast<std::uint16_t>(local.tm_year + 1900),
                              static_cast<std::uint16_t>(local.tm_mon + 1),
                              static_cast<std::uint16_t>(local.tm_mday)) +
                   EncodeTime(static_cast<std::uint16_t>(local.tm_hour),
                              static_cast<std::uint16_t>(local.tm_min),
                              static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec), 0);
    FSecond = reading.Seconds;
    FValid = true;
  }
  return FSecondStart + static_cast<TDateTime>(reading.Nanoseconds / 1'000'000) / MSecsPerDay;
}

}  // namespace SysUtils
