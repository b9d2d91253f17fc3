#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "loop/TimerQueue.hpp"

// The loop's timer queue, tested from inside: what it keeps for timers that are restarted,
// stopped and removed, and the order in which it delivers their ticks.
namespace {

// A timer's owner that writes down when each of its ticks came.
class TTickLog : public System::TObject {
 public:
  void Tick(System::TObject*) { ticks.push_back(*now); }
  Classes::TNotifyEvent OnDue() { return Classes::TNotifyEvent(this, &TTickLog::Tick); }
  const std::int64_t* now = nullptr;
  std::vector<std::int64_t> ticks;
};

TEST(TimerQueue, ARestartReplacesTheTimersEntryInsteadOfAddingOne) {
  EventLoop::TTimerQueue queue;
  std::int64_t now = 0;
  TTickLog log;
  log.now = &now;
  const std::uint32_t timer = queue.Add(log.OnDue());
  for (int i = 0; i < 1'000'000; ++i) {
    queue.Start(timer, 1000, now);
    ++now;
  }
  EXPECT_EQ(queue.Queued(), 1u);
  // Only the last start counts: due 1000 ms after it.
  const std::int64_t lastStart = now - 1;
  EXPECT_EQ(queue.NextDue(), lastStart + 1000);
  now = lastStart + 999;
  EXPECT_EQ(queue.DeliverDue(now), 0);
  now = lastStart + 1000;
  EXPECT_EQ(queue.DeliverDue(now), 1);
  EXPECT_EQ(queue.Queued(), 1u);

  queue.Stop(timer);
  EXPECT_EQ(queue.Queued(), 0u);
  EXPECT_EQ(queue.NextDue(), std::nullopt);
  queue.Start(timer, 10, now);
  queue.Remove(timer);
  EXPECT_EQ(queue.Queued(), 0u);
}

// Many timers started, restarted, stopped and removed in a shuffled order: the queue keeps one
// entry for each running timer, and each ticks at the time its last start gave, in due order.
TEST(TimerQueue, ShuffledChangesKeepOneEntryPerRunningTimerAndTheOrderOfDue) {
  EventLoop::TTimerQueue queue;
  std::int64_t now = 0;
  constexpr int Timers = 64;
  std::vector<TTickLog> logs(Timers);
  std::vector<std::uint32_t> handles;
  for (TTickLog& log : logs) {
    log.now = &now;
    handles.push_back(queue.Add(log.OnDue()));
  }
  std::map<int, std::int64_t> due;  // the running timers, by index, and when each falls due
  std::vector<bool> removed(Timers, false);
  std::mt19937 random(19);
  for (int step = 0; step < 20'000; ++step) {
    const int which = static_cast<int>(random() % Timers);
    if (removed[which])
      continue;
    switch (random() % 8) {
      case 0:
        queue.Stop(handles[which]);
        due.erase(which);
        break;
      case 1:
        if (step > 19'000) {
          queue.Remove(handles[which]);
          removed[which] = true;
          due.erase(which);
        }
        break;
      default: {
        const unsigned interval = 1 + random() % 5000;
        queue.Start(handles[which], interval, now);
        due[which] = now + interval;
      }
    }
    now += static_cast<std::int64_t>(random() % 3);
    ASSERT_EQ(queue.Queued(), due.size()) << "at step " << step;
  }
  std::int64_t earliest = INT64_MAX;
  for (const auto& [which, at] : due) earliest = std::min(earliest, at);
  EXPECT_EQ(queue.NextDue(), due.empty() ? std::nullopt : std::optional(earliest));

  // Each running timer's first tick comes at its due time, and no other timer ticks.
  for (TTickLog& log : logs) log.ticks.clear();
  const std::int64_t start = now;
  for (now = start; now <= start + 5000; ++now) queue.DeliverDue(now);
  for (int which = 0; which < Timers; ++which) {
    SCOPED_TRACE(which);
    const auto found = due.find(which);
    if (found == due.end()) {
      EXPECT_TRUE(logs[which].ticks.empty());
    } else {
      ASSERT_FALSE(logs[which].ticks.empty());
      EXPECT_EQ(logs[which].ticks.front(), std::max(found->second, start));
    }
  }
  EXPECT_EQ(queue.Queued(), due.size());
}

}  // namespace
