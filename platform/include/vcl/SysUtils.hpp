#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace SysUtils {

// Days since 30 December 1899, local time; the fraction is the time of day.
using TDateTime = double;

constexpr std::int64_t MSecsPerDay = 24LL * 60 * 60 * 1000;

// The current local date and time. A change of the time zone shows within a second.
TDateTime Now();

void DecodeDate(TDateTime value, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);
void DecodeTime(TDateTime value, std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
                std::uint16_t& msec);

// Whether two texts are the same but for the case of their ASCII letters, as names and
// identifiers compare.
bool SameText(std::string_view a, std::string_view b) noexcept;

// The one of `names` that `text` was most likely meant to be: the nearest by edits of single
// characters, case aside, when few enough edits reach it to be a slip of the keys; empty when
// none is that near.
std::string_view NearestText(std::string_view text, std::span<const std::string_view> names);

// Raise EConvertError for a date or time that does not exist.
TDateTime EncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);
TDateTime EncodeTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                     std::uint16_t msec);

// The platform's one source of time: wall-clock local time for Now, and a monotonic count of
// milliseconds for the message loop's timers. A program may put a clock of its own in the
// system's place: the designer one that stands at a given moment, tests one they move by hand.
class TClockSource {
 public:
  virtual ~TClockSource() = default;
  virtual TDateTime LocalNow() = 0;
  virtual std::int64_t MonotonicMs() = 0;
};

// The clock in use: the system's, unless another has been put in its place.
TClockSource& Clock();
// Puts `source` in the system clock's place (it must live as long as it is installed), or the
// system clock back when null.
void SetClock(TClockSource* source);
// The system's own clocks; each build reads them in its own way.
TClockSource& SystemClock();

// Turns readings of the system's real-time clock (UTC) into local date-time values, as the
// system clock does for Now. Reading the time zone and converting to local time are costly, so
// they are done once per second of the real-time clock: readings within the same second share
// that second's local time and add their own fraction. A change of the zone thus shows within a
// second, and a daylight-saving transition, which always falls on a whole second, shows at once.
// A clock stepped back or forward is simply another second. A clock that models the system's
// converts its readings through one of these too.
class TLocalTimeCache {
 public:
  // A reading of the real-time clock: seconds since 1970-01-01 00:00 UTC and the nanoseconds
  // into that second.
  struct TReading {
    std::int64_t Seconds;
    long Nanoseconds;
  };
  // EConvertError when the system cannot express the reading in local time.
  TDateTime LocalTime(const TReading& reading);

 private:
  bool FValid = false;
  std::int64_t FSecond = 0;
  TDateTime FDay = 0;          // the local date of FSecond
  std::int64_t FSecondMs = 0;  // where FSecond starts in its local day
};

}  // namespace SysUtils
