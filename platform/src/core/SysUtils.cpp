#include "vcl/SysUtils.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "core/Clock.hpp"
#include "vcl/System.hpp"

namespace SysUtils {

namespace {

using namespace std::chrono;

constexpr sys_days Epoch = Platform::DateTimeEpoch;

// Days and milliseconds of a date-time value, the whole value rounded to the millisecond so
// that a time just short of midnight counts for the next day. For dates before the epoch the
// integral part is the day and the fraction, taken as positive, the time of day.
struct TTimeStamp {
  std::int64_t days;
  std::int64_t msec;
};

TTimeStamp ToTimeStamp(TDateTime value) {
  // Also keeps the milliseconds well below 2^52, where their rounding is exact.
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) {
    throw System::EConvertError("Invalid date-time value");
  }
  const std::int64_t total = Platform::ToWholeMs(value);
  const std::int64_t days = total / MSecsPerDay;
  const std::int64_t msec = total % MSecsPerDay;
  return {days, msec < 0 ? -msec : msec};
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) noexcept {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// A reading of the system clock, decoded as soon as it is taken, needs no arithmetic: its
// second's fields were kept when that second was converted.
[[gnu::hot]] void DecodeDate(TDateTime value, std::uint16_t& y, std::uint16_t& m,
                             std::uint16_t& d) {
  TLocalTimeCache::TFields recent;
  std::uint16_t msec = 0;
  if (Platform::RecentFields(value, recent, msec)) {
    y = recent.Year;
    m = recent.Month;
    d = recent.Day;
    return;
  }
  const year_month_day date{Epoch + days{ToTimeStamp(value).days}};
  y = static_cast<std::uint16_t>(static_cast<int>(date.year()));
  m = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
  d = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
}

[[gnu::hot]] void DecodeTime(TDateTime value, std::uint16_t& hour, std::uint16_t& minute,
                             std::uint16_t& second, std::uint16_t& msec) {
  TLocalTimeCache::TFields recent;
  if (Platform::RecentFields(value, recent, msec)) {
    hour = recent.Hour;
    minute = recent.Minute;
    second = recent.Second;
    return;
  }
  std::int64_t ms = ToTimeStamp(value).msec;
  hour = static_cast<std::uint16_t>(ms / 3'600'000);
  ms %= 3'600'000;
  minute = static_cast<std::uint16_t>(ms / 60'000);
  ms %= 60'000;
  second = static_cast<std::uint16_t>(ms / 1000);
  msec = static_cast<std::uint16_t>(ms % 1000);
}

TDateTime EncodeDate(std::uint16_t y, std::uint16_t m, std::uint16_t d) {
  const year_month_day date{year{y}, month{m}, day{d}};
  if (y < 1 || y > 9999 || !date.ok()) {
    throw System::EConvertError("Invalid argument to date encode: " + std::to_string(y) + "-" +
                                std::to_string(m) + "-" + std::to_string(d));
  }
  return static_cast<TDateTime>((sys_days(date) - Epoch).count());
}

TDateTime EncodeTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                     std::uint16_t msec) {
  if (hour > 23 || minute > 59 || second > 59 || msec > 999) {
    throw System::EConvertError("Invalid argument to time encode: " + std::to_string(hour) + ":" +
                                std::to_string(minute) + ":" + std::to_string(second) + "." +
                                std::to_string(msec));
  }
  const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
  return static_cast<TDateTime>(ms) / MSecsPerDay;
}

}  // namespace SysUtils
