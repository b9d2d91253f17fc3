/*
 * Runs a clock label on a shown form under a manual clock and checks its text against a caption
 * worked out separately from the C library's local time. The fixture sets TZ to the test's zone,
 * builds the label and starts a second timer that counts ticks. The tests then move the clock in
 * 30 second steps, the timer's interval, and read the text back from the headless screen. TZ
 * belongs to the whole process, so the fixture puts it back at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Horlan.hpp"
#include "vcl/Backends.hpp"
#include "vcl/ExtCtrls.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;

namespace {

// timegm reads the fields as UTC, so the result doesn't depend on the TZ a test has set. Months
// are passed from 1: June 2027 becomes tm_mon 5 and tm_year 127.
std::int64_t UtcMs(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return static_cast<std::int64_t>(timegm(&t)) * 1000;
}

// The caption for an instant, worked out from the C library's own local time, apart from the
// platform: what the label must show.
std::string ExpectedCaption(std::int64_t unixMs) {
  static const char* const months[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  // localtime_r need not look at TZ again by itself, and one test changes TZ with setenv alone.
  tzset();
  const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Midnight stays 00 and noon stays 12: 00:05 gives "00:05 am", 12:05 "12:05 pm" and 13:05 "01:05
  // pm".
  const int hour = local.tm_hour > 12 ? local.tm_hour - 12 : local.tm_hour;
  char text[64];
  std::snprintf(text, sizeof text, "%d %s, %d  %02d:%02d %s", local.tm_mday, months[local.tm_mon],
                local.tm_year + 1900, hour, local.tm_min, local.tm_hour >= 12 ? "pm" : "am");
  return text;
}

class TTickCounter : public Classes::TComponent {
 public:
  using TComponent::TComponent;
  void Tick(System::TObject*) { ++ticks; }
  long ticks = 0;
};

// One label on a shown form, run on a manual clock that models the system clock in a zone.
class LongRun : public testing::TestWithParam<const char*> {
 protected:
  LongRun() {
    const char* saved = std::getenv("TZ");
    // Copied, since a later setenv may invalidate the pointer from getenv; hadZone tells an unset
    // TZ from an empty one.
    savedZone = saved ? saved : "";
    hadZone = saved != nullptr;
    setenv("TZ", GetParam(), 1);
    tzset();
    label = new Horlan::THorolan(&form);
    label->SetName("Horolan1");
    label->SetParent(&form);
    auto* timer = new ExtCtrls::TTimer(&counter);  // ticks in step with the label's own timer
    timer->SetInterval(30000);
    timer->SetOnTimer(Classes::TNotifyEvent(&counter, &TTickCounter::Tick));
    form.Show();
    clock.Advance(0ms);
  }

  ~LongRun() override {
    if (hadZone) {
      setenv("TZ", savedZone.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  std::string Shown() const { return screen.LastText(*label); }

  // Runs tick by tick; after every tick the label shows the caption of that moment.
  void RunFor(std::chrono::hours span) {
    const long steps = static_cast<long>(span / 30s);
    const long ticksBefore = counter.ticks;
    for (long i = 0; i < steps; ++i) {
      clock.Advance(30s);
      // A failed ASSERT leaves only RunFor, not the test. The span is then not added to simulated,
      // so the 168h total fails too.
      ASSERT_EQ(Shown(), ExpectedCaption(clock.UnixMs())) << "after tick " << i;
    }
    EXPECT_EQ(counter.ticks - ticksBefore, steps);
    simulated += span;
  }

  // A step of the wall clock: the next tick shows the caption for the new clock.
  void StepBy(std::chrono::milliseconds step) {
    clock.SetUtc({clock.UnixMs() + step.count()});
    clock.Advance(30s);
    EXPECT_EQ(Shown(), ExpectedCaption(clock.UnixMs()));
  }

  // Declared first, so the clock is built before the form and outlives it.
  Testing::TManualClock clock{Testing::TManualClock::TUtc{UtcMs(2027, 6, 15, 10, 0)}};
  Backends::THeadlessBackend& screen = Testing::UseHeadlessScreen();
  Forms::TForm form{nullptr};
  TTickCounter counter{nullptr};
  Horlan::THorolan* label = nullptr;
  std::string savedZone;
  bool hadZone = false;
  std::chrono::hours simulated{0};
};

}  // namespace

TEST_P(LongRun, SevenDaysAcrossTheCalendarsEdgesAndDaylightSavingShowTheRightCaption) {
  struct TWindow {
    const char* what;
    std::int64_t startUtc;
    std::chrono::hours span;
  };
  const bool london = std::string(GetParam()) == "Europe/London";
  // Each daylight saving window holds its zone's change: London's falls at 01:00 UTC on 26 March
  // 2028, New York's at 07:00 UTC on 12 March. The spans add up to 168h, and the last window sets
  // the clock back from 2028 to 2027.
  const TWindow windows[] = {
      {"an ordinary day with its midnight", UtcMs(2027, 6, 15, 10, 0), 24h},
      {"the year's and the month's end", UtcMs(2027, 12, 31, 12, 0), 24h},
      {"29 February 2028", UtcMs(2028, 2, 27, 12, 0), 72h},
      {"spring forward", london ? UtcMs(2028, 3, 25, 12, 0) : UtcMs(2028, 3, 11, 18, 0), 24h},
      {"fall back", london ? UtcMs(2027, 10, 30, 12, 0) : UtcMs(2027, 11, 6, 18, 0), 24h},
  };
  std::int64_t liveAfterFirstDay = -1;
  for (const TWindow& w : windows) {
    SCOPED_TRACE(w.what);
    clock.SetUtc({w.startUtc});
    RunFor(w.span);
    if (liveAfterFirstDay < 0)
      liveAfterFirstDay = Testing::LiveAllocations();
  }
  EXPECT_EQ(simulated, 168h);
  // Memory stays flat: a week of ticks and paints holds no more blocks than the first day.
  EXPECT_LE(Testing::LiveAllocations(), liveAfterFirstDay);
  RecordProperty("days_simulated", static_cast<int>(simulated.count() / 24));
}

TEST_P(LongRun, ClockStepsShowByTheNextTick) {
  // The steps add up, each with its 30s tick: from 10:00 UTC on 15 June the clock ends at 22:05 on
  // 13 June.
  const std::chrono::milliseconds steps[] = {5min, -5min, 24h, -24h, -72h, 90s, 36h};
  for (const auto step : steps) {
    SCOPED_TRACE(step.count());
    StepBy(step);
  }
}

TEST_P(LongRun, AChangeOfTimeZoneShowsByTheNextTick) {
  const std::string before = Shown();
  setenv("TZ", std::string(GetParam()) == "Europe/London" ? "Asia/Tokyo" : "Europe/London", 1);
  clock.Advance(30s);
  EXPECT_EQ(Shown(), ExpectedCaption(clock.UnixMs()));
  // The caption's last eight characters are like "11:00 am", so this compares the hour digits: 11
  // in London against 07 in Tokyo, or 06 in New York against 11 in London.
  EXPECT_NE(Shown().substr(Shown().size() - 8, 2), before.substr(before.size() - 8, 2));
}

INSTANTIATE_TEST_SUITE_P(Zones, LongRun, testing::Values("Europe/London", "America/New_York"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // Europe/London becomes Europe_London.
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '/')
                               c = '_';
                           }
                           return name;
                         });
