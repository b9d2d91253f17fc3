#include "LocalTime.hpp"

#include "vcl/System.hpp"

namespace Platform {

// As the POSIX build's, with the C library of Windows: its zone comes from TZ when that is set
// and from the system's settings otherwise.
SysUtils::TDateTime TLocalTimeCache::LocalTime(const timespec& reading) {
  if (!FValid || reading.tv_sec != FSecond) {
    _tzset();
    tm local{};
    if (localtime_s(&local, &reading.tv_sec) != 0) {
      throw System::EConvertError("The system clock cannot be read as a local time");
    }
    FSecondStart =
        SysUtils::EncodeDate(static_cast<std::uint16_t>(local.tm_year + 1900),
                             static_cast<std::uint16_t>(local.tm_mon + 1),
                             static_cast<std::uint16_t>(local.tm_mday)) +
        SysUtils::EncodeTime(static_cast<std::uint16_t>(local.tm_hour),
                             static_cast<std::uint16_t>(local.tm_min),
                             static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec), 0);
    FSecond = reading.tv_sec;
    FValid = true;
  }
  return FSecondStart +
         static_cast<SysUtils::TDateTime>(reading.tv_nsec / 1'000'000) / SysUtils::MSecsPerDay;
}

}  // namespace Platform
