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
//   cold_tick --pages ROUNDS
// Counts instead the pages each operation touches at the first reading of a new second: the
// system's record of pages used is cleared (/proc/self/clear_refs), the operation runs once,
// and the pages found used since are summed by mapping from /proc/self/smaps. "nothing" is what
// the count itself touches, in every other operation too. Prints the least count of the rounds.
#include <fcntl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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
  // Done before the wait for the new second and after the operation (given what it returned),
  // outside the measure; none for most.
  void (*Prepare)(Bench::TCaptionScene& scene) = nullptr;
  void (*Finish)(Bench::TCaptionScene& scene, std::size_t result) = nullptr;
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

// The loop's delivery and nothing else: the tick's timer is stopped after the measure, as the
// loop itself does not stop it.
std::size_t DeliverTheTick() {
  return static_cast<std::size_t>(EventLoop::DeliverDueTimers());
}

void StopAfterOneTick(ExtCtrls::TTimer& timer, std::size_t delivered) {
  timer.SetEnabled(false);
  if (delivered != 1) {
    std::fprintf(stderr, "cold_tick: the loop delivered %zu ticks, not the one due\n", delivered);
    std::exit(1);
  }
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
     [](Bench::TCaptionScene&) { return DeliverTheTick(); },
     [](Bench::TCaptionScene& s) { DueAtTheNextSecond(LoopTimer(s, false)); },
     [](Bench::TCaptionScene& s, std::size_t delivered) {
       StopAfterOneTick(LoopTimer(s, false), delivered);
     }},
    {"part/the loop's delivery to a label that shows nothing",
     [](Bench::TCaptionScene&) { return DeliverTheTick(); },
     [](Bench::TCaptionScene& s) { DueAtTheNextSecond(LoopTimer(s, true)); },
     [](Bench::TCaptionScene& s, std::size_t delivered) {
       StopAfterOneTick(LoopTimer(s, true), delivered);
     }},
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

// The processor's time stamp counter, read in order with the work around it. The measure reads
// no clock of the system: the first reading of a second would bring the clock's own pages in
// ahead of the operation timed, which then finds them warm, as no tick of the loop does.
std::uint64_t Stamp() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_lfence();
  const std::uint64_t stamp = __rdtsc();
  _mm_lfence();
  return stamp;
#else
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// Nanoseconds per count of Stamp, from the steady clock over the whole run.
struct TStampScale {
  std::uint64_t StartStamp = Stamp();
  std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
  double NsPerCount() const {
    const double ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now() - Start)
                                              .count());
    return ns / static_cast<double>(Stamp() - StartStamp);
  }
};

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

int TimerOrExit() {
  const int timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
  if (timer < 0) {
    std::perror("cold_tick: timerfd_create");
    std::exit(1);
  }
  return timer;
}

// The label shows the caption of this minute, as it does between two ticks.
void ServeThePaints() {
  while (Forms::Application().ServePaints() > 0) {
  }
}

int TimeTheOperations(int rounds) {
  const int timer = TimerOrExit();
  Bench::TCaptionScene scene;
  std::vector<unsigned char> buffer(FlushBytes);
  std::vector<std::vector<std::uint64_t>> counts(OperationCount);
  std::size_t sink = 0;
  const TStampScale scale;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < OperationCount; ++k) {
      const std::size_t index = (k + static_cast<std::size_t>(round)) % OperationCount;
      const TColdOperation& operation = operations[index];
      ServeThePaints();
      if (operation.Prepare != nullptr)
        operation.Prepare(scene);
      sink += Flush(buffer);
      WaitForNewSecond(timer);
      const std::uint64_t start = Stamp();
      const std::size_t result = operation.Run(scene);
      const std::uint64_t end = Stamp();
      counts[index].push_back(end - start);
      sink += result;
      if (operation.Finish != nullptr)
        operation.Finish(scene, result);
    }
  }
  const double nsPerCount = scale.NsPerCount();
  std::printf("{\"zone\": \"%s\", \"rounds\": %d, \"sink\": %zu, \"operations\": {",
              ZoneName().c_str(), rounds, sink);
  for (std::size_t i = 0; i < OperationCount; ++i) {
    std::printf("%s\n  \"%s\": [", i == 0 ? "" : ",", operations[i].Name);
    for (std::size_t r = 0; r < counts[i].size(); ++r)
      std::printf("%s%.0f", r == 0 ? "" : ", ", static_cast<double>(counts[i][r]) * nsPerCount);
    std::printf("]");
  }
  std::printf("}}\n");
  close(timer);
  return 0;
}

// The pages used since the last clearing, by mapping: the mapping's file (or its kind) and its
// permissions, from /proc/self/smaps read through `smaps`, kept open.
using TPageCounts = std::map<std::string, long>;

TPageCounts PagesUsed(int smaps) {
  static std::vector<char> text(1 << 22);
  std::size_t length = 0;
  ssize_t got = 0;
  while ((got = pread(smaps, text.data() + length, text.size() - length - 1,
                      static_cast<off_t>(length))) > 0) {
    length += static_cast<std::size_t>(got);
    if (length + 1 == text.size())
      text.resize(text.size() * 2);
  }
  text[length] = '\0';
  TPageCounts counts;
  std::string mapping;
  for (char* line = text.data(); line < text.data() + length;) {
    char* end = std::strchr(line, '\n');
    if (end == nullptr)
      end = text.data() + length;
    *end = '\0';
    unsigned long from = 0, to = 0;
    char perms[8] = {};
    int nameAt = 0;
    if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &from, &to, perms, &nameAt) >= 3 &&
        std::strchr(line, '-') < std::strchr(line, ' ')) {
      const char* name = nameAt > 0 ? line + nameAt : "";
      const char* slash = std::strrchr(name, '/');
      mapping = std::string(slash != nullptr ? slash + 1 : (*name != '\0' ? name : "[anon]")) +
                " " + perms;
    } else {
      long kb = 0;
      if (std::sscanf(line, "Referenced: %ld kB", &kb) == 1 && kb > 0)
        counts[mapping] += kb / 4;
    }
    line = end + 1;
  }
  return counts;
}

int CountThePages(int rounds) {
  const int timer = TimerOrExit();
  const int clear = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  const int smaps = open("/proc/self/smaps", O_RDONLY | O_CLOEXEC);
  if (clear < 0 || smaps < 0) {
    std::perror("cold_tick: /proc/self/clear_refs or smaps");
    return 1;
  }
  Bench::TCaptionScene scene;
  const TColdOperation nothing{"nothing: the count's own pages",
                               [](Bench::TCaptionScene&) { return std::size_t{0}; }};
  std::vector<const TColdOperation*> counted{&nothing};
  for (const TColdOperation& operation : operations) counted.push_back(&operation);
  std::vector<std::vector<TPageCounts>> found(counted.size());
  std::size_t sink = 0;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < counted.size(); ++k) {
      const std::size_t index = (k + static_cast<std::size_t>(round)) % counted.size();
      const TColdOperation& operation = *counted[index];
      ServeThePaints();
      if (operation.Prepare != nullptr)
        operation.Prepare(scene);
      PagesUsed(smaps);  // the count's own reading, once before
      WaitForNewSecond(timer);
      if (write(clear, "1", 1) != 1) {
        std::perror("cold_tick: write to clear_refs");
        return 1;
      }
      const std::size_t result = operation.Run(scene);
      found[index].push_back(PagesUsed(smaps));
      sink += result;
      if (operation.Finish != nullptr)
        operation.Finish(scene, result);
    }
  }
  // By operation and mapping, the least count of the rounds: another process can only add to
  // a count (pages of the system's shared libraries are marked used by every process that
  // touches them, and are summed apart from the process's own), and a round that met a new
  // minute paints besides.
  std::printf(
      "pages used at the first reading of a new second, TZ %s, least of %d rounds by mapping "
      "(sink %zu)\n",
      ZoneName().c_str(), rounds, sink);
  auto shared = [](const std::string& mapping) {
    return mapping.rfind("ld-linux", 0) == 0 ||
           (mapping.rfind("lib", 0) == 0 && mapping.rfind("libvcl30", 0) != 0);
  };
  for (std::size_t i = 0; i < counted.size(); ++i) {
    std::map<std::string, std::vector<long>> byMapping;
    for (const TPageCounts& counts : found[i]) {
      for (const auto& [mapping, pages] : counts) byMapping[mapping];
    }
    std::map<std::string, long> medians;
    long own = 0;
    long system = 0;
    for (auto& [mapping, pages] : byMapping) {
      for (const TPageCounts& counts : found[i]) {
        const auto at = counts.find(mapping);
        pages.push_back(at != counts.end() ? at->second : 0);
      }
      const long count = *std::min_element(pages.begin(), pages.end());
      if (count > 0)
        medians[mapping] = count;
      (shared(mapping) ? system : own) += count;
    }
    std::printf("\n%s: %ld pages of its own, %ld of the system's libraries\n", counted[i]->Name,
                own, system);
    for (const auto& [mapping, count] : medians)
      std::printf("  %3ld  %s\n", count, mapping.c_str());
  }
  close(clear);
  close(smaps);
  close(timer);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool pages = argc == 3 && std::string_view(argv[1]) == "--pages";
  int rounds = 0;
  const std::string_view count = argc == 2 || pages ? argv[argc - 1] : "";
  const auto parsed = std::from_chars(count.data(), count.data() + count.size(), rounds);
  if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() || rounds <= 0) {
    std::fprintf(stderr, "usage: %s [--pages] ROUNDS (a positive number)\n", argv[0]);
    return 2;
  }
  return pages ? CountThePages(rounds) : TimeTheOperations(rounds);
}
