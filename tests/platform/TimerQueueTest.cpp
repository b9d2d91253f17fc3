#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <utility>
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

// A timer that falls due alone is told without the round's list, one that falls due with others
// in a round of them; either way each tick comes one interval after the last, and a round tells
// its timers in due order, then starting order. The table mixes both: timers that always meet,
// timers that meet now and then, and one that always falls due alone. Delivered every
// millisecond, what the queue tells is checked against a plain model of the same rule.
TEST(TimerQueue, EachTickComesOneIntervalAfterTheLastAloneOrInARound) {
  struct TCase {
    unsigned Interval;
    std::int64_t StartAt;
  };
  const TCase cases[] = {
      {3, 0},    {3, 0},  // always due together
      {6, 0},             // due with both at every other of their ticks
      {7, 1},             // alone mostly, now and then with the others
      {1000, 5},          // alone: no other is due at 1005
      {4, 2},
  };
  constexpr std::int64_t Until = 1200;
  EventLoop::TTimerQueue queue;
  std::vector<std::pair<std::int64_t, int>> told;  // when, and which timer
  std::int64_t now = 0;
  struct TTold : System::TObject {
    std::vector<std::pair<std::int64_t, int>>* Told = nullptr;
    const std::int64_t* Now = nullptr;
    int Which = 0;
    void Tick(System::TObject*) { Told->emplace_back(*Now, Which); }
  };
  std::vector<TTold> owners(std::size(cases));
  std::vector<std::uint32_t> handles;
  for (std::size_t i = 0; i < owners.size(); ++i) {
    owners[i].Told = &told;
    owners[i].Now = &now;
    owners[i].Which = static_cast<int>(i);
    handles.push_back(queue.Add(Classes::TNotifyEvent(&owners[i], &TTold::Tick)));
  }
  // The model: each timer's next due time and its starting order, restarts counted in.
  struct TModel {
    std::int64_t Due;
    std::uint64_t Order;
  };
  std::vector<TModel> model(std::size(cases));
  std::vector<std::pair<std::int64_t, int>> expected;
  std::uint64_t order = 0;
  int rounds = 0;
  int alone = 0;
  for (now = 0; now <= Until; ++now) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      if (cases[i].StartAt == now) {
        queue.Start(handles[i], cases[i].Interval, now);
        model[i] = {now + cases[i].Interval, order++};
      }
    }
    std::vector<int> due;
    for (std::size_t i = 0; i < model.size(); ++i) {
      if (cases[i].StartAt < now && model[i].Due <= now)
        due.push_back(static_cast<int>(i));
    }
    std::sort(due.begin(), due.end(), [&](int a, int b) {
      return model[a].Due != model[b].Due ? model[a].Due < model[b].Due
                                          : model[a].Order < model[b].Order;
    });
    for (const int i : due) {
      model[i] = {now + cases[i].Interval, order++};
      expected.emplace_back(now, i);
    }
    rounds += due.size() > 1;
    alone += due.size() == 1;
    ASSERT_EQ(queue.DeliverDue(now), static_cast<int>(due.size())) << "at " << now;
  }
  EXPECT_EQ(told, expected);
  // The table does what it says: both kinds of round happened, and the long timer ticked once.
  EXPECT_GT(rounds, 100);
  EXPECT_GT(alone, 100);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), std::pair<std::int64_t, int>{1005, 4}), 1);
}

// What a handler does to its own timer or another holds at once, whether its timer fell due
// alone or in a round: a stop keeps a due tick from the other timer and ends its own ticks, a
// restart moves its next tick. A timer added with no one to tell is never told.
TEST(TimerQueue, AHandlersStopsAndRestartsHoldAloneAndInARound) {
  for (const bool together : {false, true}) {
    SCOPED_TRACE(together ? "due in a round" : "due alone");
    EventLoop::TTimerQueue queue;
    std::int64_t now = 0;
    struct TActing : System::TObject {
      const std::int64_t* Now = nullptr;
      std::function<void()> Act;
      std::vector<std::int64_t> Ticks;
      void Tick(System::TObject*) {
        Ticks.push_back(*Now);
        if (Act)
          Act();
      }
    };
    TActing first;
    TActing second;
    first.Now = second.Now = &now;
    const std::uint32_t a = queue.Add(Classes::TNotifyEvent(&first, &TActing::Tick));
    const std::uint32_t b = queue.Add(Classes::TNotifyEvent(&second, &TActing::Tick));
    const std::uint32_t none = queue.Add(Classes::TNotifyEvent());
    // Alone, the first timer meets neither of the others at 10, 110 or 210; together, it meets
    // both at 10, and the one with no one to tell at 110 and 210.
    queue.Start(a, 10, now);
    queue.Start(b, together ? 10 : 15, now);
    queue.Start(none, together ? 10 : 9, now);
    // At 10 the first timer stops the second and restarts itself 100 ms on.
    first.Act = [&] {
      queue.Stop(b);
      queue.Start(a, 100, now);
    };
    int told = 0;
    for (now = 1; now <= 200; ++now) told += queue.DeliverDue(now);
    EXPECT_EQ(first.Ticks, (std::vector<std::int64_t>{10, 110}));
    EXPECT_TRUE(second.Ticks.empty());
    EXPECT_EQ(told, 2);
    // A handler that stops its own timer ends its ticks.
    first.Act = [&] { queue.Stop(a); };
    for (; now <= 400; ++now) told += queue.DeliverDue(now);
    EXPECT_EQ(first.Ticks, (std::vector<std::int64_t>{10, 110, 210}));
    EXPECT_EQ(told, 3);
  }
}

}  // namespace
