#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

#include "vcl/SysUtils.hpp"

namespace Platform {

// Where date-time values count their days from.
constexpr std::chrono::sys_days DateTimeEpoch =
    std::chrono::sys_days(std::chrono::year{1899} / std::chrono::December / 30);

// The calls that every reading of the clock makes are kept together in the library, so that
// the first reading of a second, with the caches cold, brings in as few pages as it can: their
// definitions are marked [[gnu::hot]], which places them side by side.

// A date-time value in whole milliseconds since 30 December 1899, rounded half away from zero
// as llround does, without a call into the maths library: for the magnitudes a date-time can
// have (well below 2^52 milliseconds) adding a half is exact or rounds within the same whole
// number.
inline std::int64_t ToWholeMs(SysUtils::TDateTime value) {
  const double ms = value * SysUtils::MSecsPerDay;
  return ms >= 0 ? static_cast<std::int64_t>(ms + 0.5) : -static_cast<std::int64_t>(0.5 - ms);
}

// The fields of a value that falls in the second the system clock last converted, from what
// was kept with it; false for any other value. The fields are those of the local moment alone,
// so a value in that second decodes the same whichever clock gave it.
bool RecentFields(SysUtils::TDateTime value, SysUtils::TLocalTimeCache::TFields& fields,
                  std::uint16_t& msec);

// What each build's clock does in its own way.

// Reads the time zone again: TZ when it is set, the system's own setting otherwise.
void ReadTimeZone();
// Turns a second of the real-time clock into local time in the zone last read; false when the
// system cannot.
bool ToLocalTime(std::time_t second, std::tm& local);

// A reading of the system's real-time clock.
SysUtils::TLocalTimeCache::TReading RealTimeNow();

// The clock that the message loop's timers count in and that its waits sleep on: one that keeps
// counting through a suspend, so a tick that fell due meanwhile comes at once on resume.
std::int64_t MonotonicNowMs();

// The monotonic reading of the clock in use, the system's read directly: the message loop's
// reading at every delivery of its timers.
std::int64_t MonotonicMs();

}  // namespace Platform
