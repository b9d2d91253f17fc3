// The cold tick: what the live clock pays at each of its ticks. A tick comes every 30 s, so its
// first reading is always the first of a new second, and whatever ran in between has taken the
// caches. Each operation is timed once per new second: the caches are flushed (a buffer twice
// the size of the last-level cache written over), the program waits on a timerfd for the next
// whole second of the real-time clock, as the message loop waits for its tick, and then does the
// operation once. Rounds go through every operation in turn, in a rotating order, so that a
// drift of the machine touches them alike. The tick through the loop is the loop's own delivery
// to a timer that falls due as the wait ends.
//   cold_tick ROUNDS      (the zone is the environment's TZ, unset or set)
// Prints JSON: the zone and, for each operation, its times in ns, one per round.
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "CaptionOperations.hpp"
#include "Horlan.hpp"
#include "vcl/EventLoop.hpp"
#include "vcl/ExtCtrls.hpp"
#include "vcl/Forms.hpp"
#include "vcl/SysUtils.hpp"

namespace {

constexpr std::size_t FlushBytes = 64u << 20;  // twice this machine's 32 MiB last-level cache

struct TColdOperation {
  const char* Name;
  std::size_t (*Run)(Bench::TCaptionScene& scene);
  // Done before the wait for the new second, outside the measure; none for most.
  void (*Prepare)(Bench::TCaptionScene& scene) = nullptr;
};

std::size_t TwoReadings(Bench::TCaptionScene&) {
  const tm first = Bench::LocalTimeNow();
  const tm second = Bench::LocalTimeNow();
  return static_cast<std::size_t>(first.tm_mday + second.tm_min);
}

// A timer of the loop that calls a label's own handler, as the label's timer does, due when
// the wait for the next whole second ends: what the loop meets at a live tick, from the
// timer's expiry to the end of `Update`. The label that shows nothing reads no clock: its tick
// is what the delivery itself costs.
ExtCtrls::TTimer& LoopTimer(Bench::TCaptionScene& scene, bool showingNothing) {
  static const bool quiet = [&] {
    // The scene's labels tick every 30 s of their own; here only these timers fall due.
    for (Horlan::THorolan* label : {&scene.Defaults(), &scene.DateOnly(), &scene.TimeOnly(),
                                    &scene.Neither(), &scene.MonthFirst24Hour()}) {
      for (Classes::TComponent* owned : label->Components()) {
        if (auto* own = dynamic_cast<ExtCtrls::TTimer*>(owned))
          own->SetEnabled(false);
      }
    }
    return true;
  }();
  static ExtCtrls::TTimer* timers[2] = {};
  ExtCtrls::TTimer*& timer = timers[showingNothing ? 1 : 0];
  if (quiet && timer == nullptr) {
    timer = new ExtCtrls::TTimer(nullptr);
    timer->SetEnabled(false);
    Horlan::THorolan& label = showingNothing ? scene.Neither() : scene.Defaults();
    timer->SetOnTimer(Classes::TNotifyEvent(&label, &Horlan::THorolan::Update));
  }
  return *timer;
}

void DueAtTheNextSecond(ExtCtrls::TTimer& timer) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long remainingMs = (1'000'000'000L - now.tv_nsec) / 1'000'000;
  timer.SetEnabled(false);
  timer.SetInterval(static_cast<unsigned>(std::max(remainingMs - 1, 1L)));
  timer.SetEnabled(true);
}

std::size_t DeliverTheTick(ExtCtrls::TTimer& timer) {
  const int delivered = EventLoop::DeliverDueTimers();
  timer.SetEnabled(false);
  if (delivered != 1) {
    std::fprintf(stderr, "cold_tick: the loop delivered %d ticks, not the one due\n", delivered);
    std::exit(1);
  }
  return static_cast<std::size_t>(delivered);
}

const TColdOperation operations[] = {
    {"ours/cold tick: NewCaption",
     [](Bench::TCaptionScene& s) {
       return static_cast<std::size_t>(s.Defaults().NewCaption().Length());
     }},
    {"ours/cold tick: Update on an unchanged text",
     [](Bench::TCaptionScene& s) {
       s.Defaults().Update(nullptr);
       return std::size_t{0};
     }},
    {"ours/cold tick through the loop: DeliverDueTimers to the end of Update",
     [](Bench::TCaptionScene& s) { return DeliverTheTick(LoopTimer(s, false)); },
     [](Bench::TCaptionScene& s) { DueAtTheNextSecond(LoopTimer(s, false)); }},
    {"part/the loop's delivery to a label that shows nothing",
     [](Bench::TCaptionScene& s) { return DeliverTheTick(LoopTimer(s, true)); },
     [](Bench::TCaptionScene& s) { DueAtTheNextSecond(LoopTimer(s, true)); }},
    {"part/one Now()",
     [](Bench::TCaptionScene&) { return static_cast<std::size_t>(SysUtils::Now() > 0); }},
    {"part/one bare reading of the monotonic clock",
     [](Bench::TCaptionScene&) {
       timespec now{};
       clock_gettime(CLOCK_BOOTTIME, &now);
       return static_cast<std::size_t>(now.tv_nsec);
     }},
    {"part/one bare reading",
     [](Bench::TCaptionScene&) { return static_cast<std::size_t>(Bench::LocalTimeNow().tm_min); }},
    {"limit/two bare readings", TwoReadings},
    {"peer/one reading + strftime",
     [](Bench::TCaptionScene&) { return Bench::StrftimeCaption(Bench::LocalTimeNow()).size(); }},
    {"peer/one reading + by hand",
     [](Bench::TCaptionScene&) {
       char text[Bench::HandCaptionRoom];
       const tm local = Bench::LocalTimeNow();
       return Bench::HandCaption(local, local, text);
     }},
};
constexpr std::size_t OperationCount = sizeof operations / sizeof operations[0];

// Writes over the flush buffer; returns a byte of it, so that the writes cannot be left out.
unsigned char Flush(std::vector<unsigned char>& buffer) {
  for (std::size_t i = 0; i < buffer.size(); i += 64) buffer[i] = static_cast<unsigned char>(i);
  return buffer[buffer.size() / 2];
}

// Sleeps on `timer` until the next whole second of the real-time clock.
void WaitForNewSecond(int timer) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  itimerspec at{};
  at.it_value.tv_sec = now.tv_sec + 1;
  if (timerfd_settime(timer, TFD_TIMER_ABSTIME, &at, nullptr) != 0) {
    std::perror("cold_tick: timerfd_settime");
    std::exit(1);
  }
  std::uint64_t expirations = 0;
  if (read(timer, &expirations, sizeof expirations) != sizeof expirations) {
    std::perror("cold_tick: read of the timer");
    std::exit(1);
  }
}

// The zone as the environment gives it, with nothing that could break the JSON around it.
std::string ZoneName() {
  const char* zone = std::getenv("TZ");
  if (zone == nullptr)
    return "unset";
  std::string name = zone;
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && std::strchr("/_+-:,.", c) == nullptr)
      c = '?';
  }
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 0;
  const std::string_view count = argc == 2 ? argv[1] : "";
  const auto parsed = std::from_chars(count.data(), count.data() + count.size(), rounds);
  if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() || rounds <= 0) {
    std::fprintf(stderr, "usage: %s ROUNDS (a positive number)\n", argv[0]);
    return 2;
  }
  const int timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
  if (timer < 0) {
    std::perror("cold_tick: timerfd_create");
    return 1;
  }
  Bench::TCaptionScene scene;
  std::vector<unsigned char> buffer(FlushBytes);
  std::vector<std::vector<double>> times(OperationCount);
  std::size_t sink = 0;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < OperationCount; ++k) {
      const std::size_t index = (k + static_cast<std::size_t>(round)) % OperationCount;
      // The label shows the caption of this minute, as it does between two ticks.
      while (Forms::Application().ServePaints() > 0) {
      }
      if (operations[index].Prepare != nullptr)
        operations[index].Prepare(scene);
      sink += Flush(buffer);
      WaitForNewSecond(timer);
      const auto start = std::chrono::steady_clock::now();
      sink += operations[index].Run(scene);
      const auto end = std::chrono::steady_clock::now();
      times[index].push_back(static_cast<double>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()));
    }
  }
  std::printf("{\"zone\": \"%s\", \"rounds\": %d, \"sink\": %zu, \"operations\": {",
              ZoneName().c_str(), rounds, sink);
  for (std::size_t i = 0; i < OperationCount; ++i) {
    std::printf("%s\n  \"%s\": [", i == 0 ? "" : ",", operations[i].Name);
    for (std::size_t r = 0; r < times[i].size(); ++r)
      std::printf("%s%.0f", r == 0 ? "" : ", ", times[i][r]);
    std::printf("]");
  }
  std::printf("}}\n");
  close(timer);
  return 0;
}
