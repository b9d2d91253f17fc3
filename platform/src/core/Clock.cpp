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
    FDay = EncodeDate(static_cast<std::uint16_t>(local.tm_year + 1900),
                      static_cast<std::uint16_t>(local.tm_mon + 1),
                      static_cast<std::uint16_t>(local.tm_mday));
    // A leap second shows as the second before it.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    FSecondMs = ((local.tm_hour * 60LL + local.tm_min) * 60 + second) * 1000;
    FSecond = reading.Seconds;
    FValid = true;
  }
  // The time of day in one division, as EncodeTime makes it, so that a reading equals the value
  // encoded from its fields to the last bit.
  const std::int64_t ms = FSecondMs + reading.Nanoseconds / 1'000'000;
  return FDay + static_cast<TDateTime>(ms) / MSecsPerDay;
}

}  // namespace SysUtils
