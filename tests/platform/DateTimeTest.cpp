/*
 * Checks the conversions between calendar fields and a date-time value, a double whose whole part
 * counts days and whose fraction is the time of day, so a date and a time are joined by adding
 * them. Most tests encode known fields, decode the value and compare. The last two read Now, first
 * under a manual clock and then from the system clock, where decoding has a second path to agree
 * with.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "vcl/SysUtils.hpp"
#include "vcl/System.hpp"
#include "vcl/Testing.hpp"

using namespace SysUtils;

namespace {

struct TDateCase {
  std::uint16_t year, month, day;
  double serial;  // the platform's day number
};

}  // namespace

TEST(DateTime, DatesHaveThePlatformsDayNumbers) {
  // Day 0 is 30 December 1899, so 1 January 1900 is 2 and the day before the origin is -1. The
  // rows also hold the leap day of a century year and both ends of the range, years 1 and 9999;
  // each is checked in both directions.
  const TDateCase cases[] = {{1899, 12, 30, 0},    {1900, 1, 1, 2},      {1899, 12, 29, -1},
                             {2000, 2, 29, 36585}, {2028, 2, 29, 46812}, {9999, 12, 31, 2958465},
                             {1, 1, 1, -693593}};
  for (const TDateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial);
    std::uint16_t y = 0, m = 0, d = 0;
    DecodeDate(c.serial, y, m, d);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
  }
}

TEST(DateTime, TimesDecodeToTheMillisecond) {
  std::uint16_t h = 0, m = 0, s = 0, ms = 0;
  // With a day number near 46451 a double resolves only about 0.6 microseconds, so the sum may lie
  // slightly under 999 ms. Decoding has to round to the nearest millisecond; cutting off could
  // give 998.
  DecodeTime(EncodeDate(2027, 3, 5) + EncodeTime(23, 59, 59, 999), h, m, s, ms);
  EXPECT_EQ((std::array{h, m, s, ms}), (std::array<std::uint16_t, 4>{23, 59, 59, 999}));
  DecodeTime(EncodeTime(0, 0, 0, 0), h, m, s, ms);
  EXPECT_EQ((std::array{h, m, s, ms}), (std::array<std::uint16_t, 4>{0, 0, 0, 0}));
}

TEST(DateTime, AValueJustShortOfMidnightBelongsToTheNextDay) {
  // Less than half a millisecond before midnight rounds to midnight: date and time agree.
  const TDateTime value = EncodeDate(2027, 12, 31) + (MSecsPerDay - 0.25) / MSecsPerDay;
  std::uint16_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  // The value is 0.25 ms short of midnight. If the date were cut off while the time was rounded,
  // the pair would read 31 December 00:00:00, a whole day early.
  DecodeDate(value, y, mo, d);
  DecodeTime(value, h, mi, s, ms);
  EXPECT_EQ((std::array{y, mo, d}), (std::array<std::uint16_t, 3>{2028, 1, 1}));
  EXPECT_EQ((std::array{h, mi, s, ms}), (std::array<std::uint16_t, 4>{0, 0, 0, 0}));
}

TEST(DateTime, DatesAndTimesThatDoNotExistAreRefused) {
  EXPECT_THROW(EncodeDate(2027, 2, 29), System::EConvertError);
  EXPECT_THROW(EncodeDate(2027, 13, 1), System::EConvertError);
  EXPECT_THROW(EncodeDate(0, 1, 1), System::EConvertError);
  EXPECT_THROW(EncodeDate(10000, 1, 1), System::EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), System::EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), System::EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), System::EConvertError);
  std::uint16_t y = 0, m = 0, d = 0;
  // NaN compares false with every bound, so a range check written as "below the minimum or above
  // the maximum" would let it through.
  EXPECT_THROW(DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d),
               System::EConvertError);
}

TEST(DateTime, NowFollowsTheManualClock) {
  const TDateTime start = EncodeDate(2027, 3, 5) + EncodeTime(14, 7, 0, 0);
  Testing::TManualClock clock(start);
  EXPECT_EQ(Now(), start);
  clock.Skip(std::chrono::minutes(1));
  // A minute is 1/1440 of a day, which binary cannot hold exactly, so this comparison allows for
  // rounding.
  EXPECT_DOUBLE_EQ(Now(), start + EncodeTime(0, 1, 0, 0));
}

// A reading of the system clock decodes from the fields kept with its second; values at the
// edges of that second, and past them, decode exactly as the arithmetic does for the same time
// of day a day later, where nothing is kept.
TEST(DateTime, AReadingOfTheSystemClockDecodesAsTheArithmeticDoes) {
  const TDateTime now = Now();
  std::uint16_t hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(now, hour, minute, second, msec);
  const TDateTime secondStart = now - static_cast<double>(msec) / MSecsPerDay;
  // Offsets lie on both sides of the half-millisecond roundings: -0.6 belongs to the previous
  // second's 999, -0.4 rounds to 0, 999.4 stays at 999 and 999.6 carries into the next second.
  for (const double ms : {-0.6, -0.4, 0.0, 0.4, 0.6, 998.6, 999.4, 999.6, 1000.0}) {
    SCOPED_TRACE(ms);
    const TDateTime value = secondStart + ms / MSecsPerDay;
    struct TDecoded {
      std::uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    } kept, worked;
    DecodeDate(value, kept.year, kept.month, kept.day);
    DecodeTime(value, kept.hour, kept.minute, kept.second, kept.msec);
    DecodeDate(value + 1, worked.year, worked.month, worked.day);
    DecodeTime(value + 1, worked.hour, worked.minute, worked.second, worked.msec);
    // Comparing day numbers rather than fields keeps this true when the added day crosses the end
    // of a month or year.
    EXPECT_EQ(EncodeDate(kept.year, kept.month, kept.day) + 1,
              EncodeDate(worked.year, worked.month, worked.day));
    EXPECT_EQ(kept.hour, worked.hour);
    EXPECT_EQ(kept.minute, worked.minute);
    EXPECT_EQ(kept.second, worked.second);
    EXPECT_EQ(kept.msec, worked.msec);
  }
}
