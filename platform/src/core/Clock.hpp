#pragma once

#include <bit>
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

// A constant of floating point made by the instructions that use it, rather than loaded from
// the library's read-only data as the compiler would: at the first reading of a second that
// data is a page of its own to bring in, for three numbers. The compiler cannot see through the
// empty assembly, so it keeps the number's bits as an operand of the code.
[[gnu::always_inline]] inline double InCode(double value) {
#if defined(__x86_64__)
  auto bits = std::bit_cast<std::uint64_t>(value);
  asm("" : "+r"(bits));
  return std::bit_cast<double>(bits);
#else
  return value;
#endif
}

// Whether a date-time value lies within `limit` days of 30 December 1899, compared by its bits
// (for values of one sign their order is that of the numbers), with no constant loaded from
// data. Not a number is never within.
[[gnu::always_inline]] inline bool WithinDays(SysUtils::TDateTime value, double limit) {
  constexpr std::uint64_t NoSign = ~(std::uint64_t{1} << 63);
  return (std::bit_cast<std::uint64_t>(value) & NoSign) <= std::bit_cast<std::uint64_t>(limit);
}

// A date-time value in whole milliseconds since 30 December 1899, rounded half away from zero
// as llround does, without a call into the maths library: for the magnitudes a date-time can
// have (well below 2^52 milliseconds) adding a half is exact or rounds within the same whole
// number.
[[gnu::always_inline]] inline std::int64_t ToWholeMs(SysUtils::TDateTime value) {
  const double ms = value * InCode(static_cast<double>(SysUtils::MSecsPerDay));
  const double half = InCode(0.5);
  return ms >= 0 ? static_cast<std::int64_t>(ms + half) : -static_cast<std::int64_t>(half - ms);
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
