#include "core/LocalTime.hpp"

#include "vcl/System.hpp"

namespace Platform {

namespace {

// Reads the zone again, for it may have changed since the last second, and turns a second of
// the system clock into local time.
bool ToLocalTime(time_t second, tm& local) {
#ifdef _WIN32
  _tzset();  // Windows' C library: TZ when it is set, the system's settings otherwise
  return localtime_s(&local, &second) == 0;
#else
  tzset();  // TZ, or the system's zone file
  return localtime_r(&second, &local) != nullptr;
#endif
}

}  // namespace

SysUtils::TDateTime TLocalTimeCache::LocalTime(const timespec& reading) {
  if (!FValid || reading.tv_sec != FSecond) {
    tm local{};
    if (!ToLocalTime(reading.tv_sec, local)) {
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
