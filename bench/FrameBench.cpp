// What the live loop's turns cost on the terminal, measured in CPU time of this process (the
// terminal stands in as a pipe that the program drains between turns, out of the measure):
// - a key in `designer edit` (an arrow that moves the chosen control, the keys going right and
//   left in turn) on a form of one clock and on one of 200 labels and a clock, against a raw
//   echo of the same bytes: the key's three bytes read and the bytes the frame wrote written in
//   one write;
// - a minute change on forms of 1, 10, 50 and 200 clocks, with the writes it takes;
// - the allocations of a live tick through the loop's turn, unchanged and changed, on the
//   terminal and on the headless screen.
// Medians of many rounds. Prints a Markdown section that says which goals this run met.
//   frame_bench          (the packages the build made, HOROLAN_PACKAGE and the standard one)
//   frame_bench keys     the key's rows alone
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AllocationCounter.hpp"
#include "ArrowKeys.hpp"
#include "Horlan.hpp"
#include "LoadedPackage.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;

namespace {

constexpr int KeyRounds = 401;
constexpr int MinuteRounds = 61;
constexpr int KeyRuns = 3;
constexpr int KeyLabels = 200;   // the larger form's labels
constexpr double KeyGoal = 1.5;  // a key's CPU over the echo's, at most

double CpuNs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

SysUtils::TDateTime At(int hour, int minute) {
  return SysUtils::EncodeDate(2027, 3, 5) + SysUtils::EncodeTime(static_cast<std::uint16_t>(hour),
                                                                 static_cast<std::uint16_t>(minute),
                                                                 0, 0);
}

Backends::TTerminalBackend& UseTerminal(const TPipe& input, const TPipe& output) {
  auto backend = std::make_unique<Backends::TTerminalBackend>(input.ReadEnd, output.WriteEnd);
  Backends::TTerminalBackend& installed = *backend;
  Forms::Application().SetBackend(std::move(backend));
  return installed;
}

const char* Met(bool met) {
  return met ? "**met**" : "**not met**";
}

struct TKeyFigures {
  int Labels = 0;
  std::vector<double> KeyNs;
  std::vector<double> EchoNs;
  std::size_t Bytes = 0;
  std::int64_t Writes = 0;
  std::int64_t Compositions = 0;
  int Keys = 0;
};

// The designer on a form of `labels` labels and one clock, chosen, the designed form taking the
// keys; each key is followed by its raw echo, so that the two meet the same load.
void MeasureKeys(int labels, TKeyFigures& figures) {
  TArrowKeys keys(labels, "/tmp/frame-bench-" + std::to_string(getpid()) + ".dfm");
  Backends::TTerminalBackend& terminal = keys.Terminal();
  const TPipe& input = keys.Input();
  const TPipe& output = keys.Output();
  const Backends::TTerminalBackend::TFrameCounts before = terminal.FrameCounts();
  for (int round = 0; round < KeyRounds; ++round) {
    keys.Send();
    const double start = CpuNs();
    keys.Take();
    figures.KeyNs.push_back(CpuNs() - start);
    if (!keys.Moved()) {
      std::fprintf(stderr, "frame_bench: the arrow did not move the chosen clock\n");
      std::exit(1);
    }
    const std::size_t written = output.Drain().size();
    figures.Bytes += written;
    // The raw echo: the same key read, the same number of bytes written in one write.
    const std::string frame(written, 'x');
    input.Write(keys.Key());
    const double echoStart = CpuNs();
    char in[16];
    if (read(input.ReadEnd, in, sizeof in) <= 0 ||
        write(output.WriteEnd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
      std::exit(1);
    figures.EchoNs.push_back(CpuNs() - echoStart);
    output.Drain();
  }
  const Backends::TTerminalBackend::TFrameCounts after = terminal.FrameCounts();
  figures.Writes += after.Writes - before.Writes;
  figures.Compositions += after.Compositions - before.Compositions;
  figures.Keys += KeyRounds;
}

// The form of one clock and the form of two hundred labels besides, in turn, `runs` times.
std::vector<TKeyFigures> MeasureKeys(int runs) {
  const Designer::TLoadedPackage loaded{HOROLAN_PACKAGE};
  const Designer::TLoadedPackage standard{HOROLAN_STANDARD_PACKAGE};
  std::vector<TKeyFigures> figures(2);
  figures[0].Labels = 0;
  figures[1].Labels = KeyLabels;
  for (int run = 0; run < runs; ++run) {
    for (TKeyFigures& f : figures) MeasureKeys(f.Labels, f);
  }
  return figures;
}

void PrintKeys(const std::vector<TKeyFigures>& keys, int runs) {
  std::printf("\n### Key in `edit`\n\n");
  std::printf(
      "An arrow that moves the chosen clock on the designed form, right and left in turn, "
      "%d keys a run, %d runs, the two forms in turn; each key followed by its echo.\n\n",
      KeyRounds, runs);
  std::printf(
      "| form | µs CPU (median) | echo µs (median) | × echo | bytes written | writes | "
      "compositions |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const TKeyFigures& k : keys) {
    const double key = Median(k.KeyNs);
    const double echo = Median(k.EchoNs);
    std::printf(
        "| %s | %.1f | %.1f | %.2f | %.0f | %.2f | %.2f |\n",
        k.Labels == 0 ? "one clock" : (std::to_string(k.Labels) + " labels and a clock").c_str(),
        key / 1e3, echo / 1e3, key / echo, static_cast<double>(k.Bytes) / k.Keys,
        static_cast<double>(k.Writes) / k.Keys, static_cast<double>(k.Compositions) / k.Keys);
  }
}

void PrintKeyGoals(const std::vector<TKeyFigures>& keys) {
  bool allMet = true;
  for (const TKeyFigures& k : keys) {
    const double key = Median(k.KeyNs);
    const double echo = Median(k.EchoNs);
    const std::string form =
        k.Labels == 0 ? "one clock" : std::to_string(k.Labels) + " labels and a clock";
    allMet = allMet && key / echo <= KeyGoal;
    std::printf(
        "- %s: key in `edit` on %s within %.1f× of a raw echo of the same bytes: %.2f× (%.1f "
        "µs against %.1f µs)\n",
        Met(key / echo <= KeyGoal), form.c_str(), KeyGoal, key / echo, key / 1e3, echo / 1e3);
  }
  if (!allMet) {
    std::printf(
        "  What stands in the way: the key's own work, which the echo has none of; under\n"
        "  perf, heaviest first: the frame's end (the composition goes over every cell of\n"
        "  each drawing that meets the invalid cells, the designed form's ground and the\n"
        "  inspector's grid among them, then the comparison and the write), the key's\n"
        "  dispatch (the move recorded for undo, the inspector's refresh reading every row's\n"
        "  value and what the saved size follows from), the wait's poll and its check that\n"
        "  the program is not in the background beside the echo's one read, and the paints\n"
        "  of the moved clock, its marks and the inspector's changed row; on the larger form\n"
        "  the alignment guides look at every label.\n");
  }
}

// Clocks showing the time alone, thirteen to a row of the 80 x 24 terminal.
std::unique_ptr<Forms::TForm> ClockForm(int count) {
  auto form = std::make_unique<Forms::TForm>(nullptr);
  form->SetCaption("Clocks");
  form->SetBounds(0, 0, 632, 352);
  for (int i = 0; i < count; ++i) {
    auto* label = new Horlan::THorolan(form.get());
    label->SetShowDate(false);
    label->SetTimeFmt24hr(true);
    label->SetBounds((i % 13) * 48, (i / 13) * 16, 10, 10);
    label->SetParent(form.get());
  }
  return form;
}

struct TMinuteFigures {
  int Labels = 0;
  double CpuNs = 0;
  double Writes = 0;
  double Bytes = 0;
};

TMinuteFigures MeasureMinute(int count) {
  Testing::TManualClock clock{At(14, 7)};
  TPipe input;
  TPipe output;
  Backends::TTerminalBackend& terminal = UseTerminal(input, output);
  auto form = ClockForm(count);
  form->Show();
  clock.Advance(0ms);
  clock.Advance(30s);  // the ticks fall on the minute from here on
  output.Drain();
  std::vector<double> times;
  std::size_t bytes = 0;
  const Backends::TTerminalBackend::TFrameCounts before = terminal.FrameCounts();
  for (int round = 0; round < MinuteRounds; ++round) {
    clock.Skip(30s);  // the tick of half past: nothing changes
    Forms::Application().ProcessMessages();
    clock.Skip(30s);
    const double start = CpuNs();
    Forms::Application().ProcessMessages();
    times.push_back(CpuNs() - start);
    bytes += output.Drain().size();
  }
  const Backends::TTerminalBackend::TFrameCounts after = terminal.FrameCounts();
  form->Hide();
  clock.Advance(0ms);
  form.reset();
  Testing::UseHeadlessScreen();
  return {count, Median(times), static_cast<double>(after.Writes - before.Writes) / MinuteRounds,
          static_cast<double>(bytes) / MinuteRounds};
}

struct TAllocationFigures {
  double Unchanged = 0;
  double Changed = 0;
};

// Ticks through the loop's turn on one clock: its timer due, the turn delivering it and serving
// the paints. Counted by the counting malloc, which every allocation goes through.
TAllocationFigures MeasureAllocations(bool terminal) {
  Testing::TManualClock clock{At(14, 7)};
  TPipe input;
  TPipe output;
  if (terminal) {
    UseTerminal(input, output);
  } else {
    Testing::UseHeadlessScreen();
  }
  auto form = ClockForm(1);
  form->Show();
  clock.Advance(60s);
  output.Drain();
  constexpr int Rounds = 100;
  std::uint64_t unchanged = 0;
  std::uint64_t changed = 0;
  for (int round = 0; round < Rounds; ++round) {
    clock.Skip(30s);
    std::uint64_t start = Bench::Allocations();
    Forms::Application().ProcessMessages();
    unchanged += Bench::Allocations() - start;
    clock.Skip(30s);
    start = Bench::Allocations();
    Forms::Application().ProcessMessages();
    changed += Bench::Allocations() - start;
    output.Drain();
  }
  form->Hide();
  clock.Advance(0ms);
  form.reset();
  Testing::UseHeadlessScreen();
  return {static_cast<double>(unchanged) / Rounds, static_cast<double>(changed) / Rounds};
}

}  // namespace

int main(int argc, char** argv) {
  setenv("TERM", "xterm", 1);
  unsetenv("NO_COLOR");
  unsetenv("COLORTERM");
  const bool keysAlone = argc > 1 && std::string_view(argv[1]) == "keys";
  const std::vector<TKeyFigures> keys = MeasureKeys(KeyRuns);
  if (keysAlone) {
    PrintKeyGoals(keys);
    PrintKeys(keys, KeyRuns);
    return 0;
  }
  std::vector<TMinuteFigures> minutes;
  for (const int count : {1, 10, 50, 200}) minutes.push_back(MeasureMinute(count));
  const TAllocationFigures onTerminal = MeasureAllocations(true);
  const TAllocationFigures headless = MeasureAllocations(false);

  const TMinuteFigures& most = minutes.back();
  const bool oneWrite = std::all_of(minutes.begin(), minutes.end(),
                                    [](const TMinuteFigures& m) { return m.Writes == 1.0; });
  std::printf("## Frames on the terminal\n\n");
  std::printf(
      "From `frame_bench`: CPU time of this process (`CLOCK_PROCESS_CPUTIME_ID`), medians;\n");
  std::printf("the terminal is a pipe the program drains between turns, outside the measure.\n\n");
  PrintKeyGoals(keys);
  std::printf("- %s: a minute change is one write on every form size: %s\n", Met(oneWrite),
              oneWrite ? "1 write each" : "more on some");
  std::printf(
      "- %s: live-loop allocations, unchanged tick 0 and changed tick 1, terminal and "
      "headless: %.2f / %.2f on the terminal, %.2f / %.2f headless\n",
      Met(onTerminal.Unchanged == 0 && onTerminal.Changed == 1 && headless.Unchanged == 0 &&
          headless.Changed == 1),
      onTerminal.Unchanged, onTerminal.Changed, headless.Unchanged, headless.Changed);
  PrintKeys(keys, KeyRuns);
  std::printf("\n### Minute change on N labels\n\n");
  std::printf(
      "Every clock's text changes in one turn (%d minutes each); the tick at half past, "
      "which changes nothing, is outside the measure.\n\n",
      MinuteRounds);
  std::printf("| labels | µs CPU (median) | writes | bytes written | µs a label |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const TMinuteFigures& m : minutes) {
    std::printf("| %d | %.1f | %.2f | %.0f | %.2f |\n", m.Labels, m.CpuNs / 1e3, m.Writes, m.Bytes,
                m.CpuNs / 1e3 / m.Labels);
  }
  std::printf("\n200 labels against 50: %.2f× the CPU for 4× the labels.\n",
              most.CpuNs / minutes[2].CpuNs);
  std::printf("\n### Live-loop allocations\n\n");
  std::printf(
      "A tick through the loop's turn (`ProcessMessages`: the clock's timer due, "
      "delivered, the paints served, the frame shown), allocations each, mean of 100.\n\n");
  std::printf("| screen | unchanged tick | changed tick |\n|---|---|---|\n");
  std::printf("| terminal | %.2f | %.2f |\n", onTerminal.Unchanged, onTerminal.Changed);
  std::printf("| headless | %.2f | %.2f |\n", headless.Unchanged, headless.Changed);
  return 0;
}
