#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "loop/EventWait_posix.hpp"
#include "loop/ZoneWatch_posix.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Testing.hpp"

namespace fs = std::filesystem;
using EventLoop::TEventWait;
using EventLoop::TZoneWatch;

namespace {

// A folder of its own with a zone file in it, and two zones the file can be made to be.
class ZoneWatch : public testing::Test {
 protected:
  ZoneWatch() {
    char pattern[] = "/tmp/horolan-zone-XXXXXX";
    FFolder = mkdtemp(pattern);
    Write("zone-a", "A");
    Write("zone-b", "B");
    fs::create_symlink(FFolder / "zone-a", FFolder / "localtime");
  }
  ~ZoneWatch() override { fs::remove_all(FFolder); }

  fs::path Path(const char* name) const { return FFolder / name; }
  void Write(const char* name, const char* text) const { std::ofstream(Path(name)) << text; }
  // Replaces `name` at once, as a package manager or the system's settings do.
  void Replace(const char* name, const std::function<void(const fs::path&)>& make) const {
    const fs::path made = Path("made");
    make(made);
    fs::rename(made, Path(name));
  }

  // Whether the watch reports a change of the zone within a second.
  static bool Reports(TZoneWatch& watch) {
    pollfd ready{watch.Fd(), POLLIN, 0};
    return poll(&ready, 1, 1000) == 1 && watch.Changed();
  }

  fs::path FFolder;
};

}  // namespace

TEST_F(ZoneWatch, EveryWayTheZoneFileChangesIsReportedAndNothingElse) {
  TZoneWatch watch((FFolder / "localtime").string());
  ASSERT_GE(watch.Fd(), 0);
  const struct {
    const char* what;
    std::function<void()> change;
    bool reported;
  } cases[] = {
      {"the zone it leads to written over", [&] { Write("zone-a", "A2"); }, true},
      {"the link pointed at another zone",
       [&] {
         Replace("localtime", [&](const fs::path& p) { fs::create_symlink(Path("zone-b"), p); });
       },
       true},
      {"the new zone written over", [&] { Write("zone-b", "B2"); }, true},
      {"another file of the folder written", [&] { Write("hostname", "h"); }, false},
      {"the zone left behind written over", [&] { Write("zone-a", "A3"); }, false},
      {"a plain file put in the link's place",
       [&] { Replace("localtime", [&](const fs::path& p) { std::ofstream(p) << "C"; }); }, true},
      {"that file written over", [&] { Write("localtime", "C2"); }, true},
      {"the file removed", [&] { fs::remove(Path("localtime")); }, true},
      {"the file made anew", [&] { Write("localtime", "D"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Reports(watch), c.reported);
    while (watch.Changed()) {  // what one change brought in more than one event
    }
  }
}

TEST_F(ZoneWatch, AFolderThatCannotBeWatchedLeavesNothingWatched) {
  TZoneWatch watch((FFolder / "missing" / "localtime").string());
  EXPECT_EQ(watch.Fd(), -1);
  EXPECT_FALSE(watch.Changed());
}

// The deadlines of a steady timer and the ones that break its step: each wait ends at its
// deadline on the system clock, never before, and not at the step the timer was left set to.
TEST(EventWait, EveryDeadlineEndsTheWaitAtItsTimeWhetherItKeepsTheStepOrNot) {
  using namespace std::chrono_literals;
  TEventWait wait(-1, {});
  SysUtils::TClockSource& clock = SysUtils::SystemClock();
  const std::int64_t start = clock.MonotonicMs();
  const struct {
    const char* what;
    std::int64_t at;                 // ms after the start
    std::chrono::milliseconds busy;  // the loop's own work before it waits
  } cases[] = {
      {"the first", 100, 0ms},
      {"one step on", 400, 0ms},
      {"the step kept", 700, 0ms},
      {"earlier than the step", 750, 0ms},
      {"the step again, from there", 1050, 0ms},
      {"kept, but the loop was busy past it", 1350, 400ms},
      {"later than the step", 1900, 0ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::this_thread::sleep_for(c.busy);
    const std::int64_t deadline = start + c.at;
    const std::int64_t from = clock.MonotonicMs();
    const auto woken = wait.Wait(deadline);
    const std::int64_t now = clock.MonotonicMs();
    EXPECT_GE(now, deadline);
    EXPECT_LT(now, std::max(deadline, from) + 150);  // a deadline already past ends it at once
    EXPECT_FALSE(woken.Input);
  }
}

// Deadlines that the system's timer cannot hold as they are (beyond some 292 years of its clock,
// before its start) are set as near as it takes: the wait still ends on what comes, and never
// fails, on the system's clock and on one that tests stand far off.
TEST(EventWait, AFarOrPastDeadlineIsSetAsNearAsTheSystemTakesAndTheWaitStillEnds) {
  constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
  const struct {
    const char* what;
    std::int64_t monotonicMs;  // the test clock's reading; 0: the system clock
    std::int64_t deadline;
  } cases[] = {
      {"beyond nanoseconds on the system clock", 0, Max / 1000},
      {"the latest there is, on the system clock", 0, Max},
      {"before the clock began, on the system clock", 0, -1000},
      {"the earliest there is, on the system clock", 0, Min},
      {"the latest there is, a standing clock far on", Max / 2, Max},
      {"the latest there is, a clock read below zero", -(Max / 2), Max},
      {"the earliest there is, a clock far on", Max / 2, Min},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<Testing::TManualClock> standing;
    if (c.monotonicMs != 0) {
      standing.emplace(SysUtils::EncodeDate(9999, 12, 31));
      standing->Skip(std::chrono::milliseconds(c.monotonicMs));
    }
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(write(input[1], "k", 1), 1);
    {
      TEventWait wait(input[0], {});
      TEventWait::TWoken woken;
      EXPECT_NO_THROW(woken = wait.Wait(c.deadline));
      EXPECT_TRUE(woken.Input);
    }
    close(input[0]);
    close(input[1]);
  }
}
