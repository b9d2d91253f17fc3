#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "vcl/SysUtils.hpp"

using namespace SysUtils;

namespace {

// 2027-03-05 12:00:00 UTC, and the start of daylight saving time in the eastern United States
// in 2027: 2027-03-14 07:00:00 UTC, when 01:59:59 EST is followed by 03:00:00 EDT.
constexpr time_t March5Noon = 1804248000;
constexpr time_t EasternDstStart = 1805007600;

// Sets TZ for one test and puts the old value back afterwards.
class LocalTime : public testing::Test {
 protected:
  void SetUp() override {
    const char* saved = std::getenv("TZ");
    FHadZone = saved != nullptr;
    if (FHadZone)
      FSavedZone = saved;
  }
  void TearDown() override {
    if (FHadZone) {
      setenv("TZ", FSavedZone.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void UseZone(const char* zone) { setenv("TZ", zone, 1); }

  static TDateTime Local(std::uint16_t y, std::uint16_t mo, std::uint16_t d, std::uint16_t h,
                         std::uint16_t mi, std::uint16_t s, std::uint16_t ms) {
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
  }

  TLocalTimeCache FCache;

 private:
  bool FHadZone = false;
  std::string FSavedZone;
};

}  // namespace

TEST_F(LocalTime, AChangeOfZoneShowsFromTheNextSecond) {
  UseZone("UTC0");
  EXPECT_DOUBLE_EQ(FCache.LocalTime({March5Noon, 250'000'000}), Local(2027, 3, 5, 12, 0, 0, 250));
  UseZone("XXX-9");  // nine hours east
  EXPECT_DOUBLE_EQ(FCache.LocalTime({March5Noon + 1, 0}), Local(2027, 3, 5, 21, 0, 1, 0));
}

TEST_F(LocalTime, ReadingsWithinOneSecondKeepTheirMilliseconds) {
  UseZone("UTC0");
  for (long ms : {0L, 1L, 499L, 999L}) {
    SCOPED_TRACE(ms);
    EXPECT_DOUBLE_EQ(FCache.LocalTime({March5Noon, ms * 1'000'000 + 999'999}),
                     Local(2027, 3, 5, 12, 0, 0, static_cast<std::uint16_t>(ms)));
  }
}

TEST_F(LocalTime, DaylightSavingTimeStartsOnTheSecondItBegins) {
  UseZone("EST5EDT,M3.2.0,M11.1.0");
  struct TCase {
    TLocalTimeCache::TReading reading;
    TDateTime local;
  };
  const TCase cases[] = {
      {{EasternDstStart - 1, 999'000'000}, Local(2027, 3, 14, 1, 59, 59, 999)},
      {{EasternDstStart, 0}, Local(2027, 3, 14, 3, 0, 0, 0)},
      // The clock stepped back across the transition: the earlier second is not mistaken for
      // the later one.
      {{EasternDstStart - 1, 0}, Local(2027, 3, 14, 1, 59, 59, 0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.reading.Seconds);
    EXPECT_DOUBLE_EQ(FCache.LocalTime(c.reading), c.local);
  }
}

TEST_F(LocalTime, WithinASecondTheZoneIsReadAgainOnlyWhenTheClockIsToldItChanged) {
  UseZone("UTC0");
  EXPECT_DOUBLE_EQ(FCache.LocalTime({March5Noon, 0}), Local(2027, 3, 5, 12, 0, 0, 0));
  UseZone("XXX-9");
  EXPECT_DOUBLE_EQ(FCache.LocalTime({March5Noon, 100'000'000}), Local(2027, 3, 5, 12, 0, 0, 100));
  TimeZoneChanged();
  EXPECT_DOUBLE_EQ(FCache.LocalTime({March5Noon, 200'000'000}), Local(2027, 3, 5, 21, 0, 0, 200));
}

// Threads that read seconds of their own through one conversion each get their own second's
// local time, never another's.
TEST_F(LocalTime, ThreadsSharingTheConversionEachSeeTheirOwnSecond) {
  UseZone("UTC0");
  constexpr int Threads = 8;
  constexpr int Readings = 50000;
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < Threads; ++t) {
    readers.emplace_back([&, t] {
      for (int i = 0; i < Readings; ++i) {
        const std::int64_t second = March5Noon + t * 2 + i % 2;
        const auto ms = static_cast<std::uint16_t>(i % 1000);
        const TDateTime expected =
            Local(2027, 3, 5, 12, 0, static_cast<std::uint16_t>(second - March5Noon), ms);
        // Another second is a hundred thousand times as far off as rounding.
        if (std::fabs(FCache.LocalTime({second, ms * 1'000'000L}) - expected) > 1e-10)
          ++wrong;
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
}
