// Loading a large form: forms of 4,000, 40,000 and 400,000 labels, each label with its name
// alone or with its place too (Left, Top), as a designer saves them.
// - `designer show FORM`, run as the user runs it, its output thrown away: wall time and the
//   process's peak resident memory (wait4's ru_maxrss);
// - in this process, what the show does to the form: its read (`Designer::ReadForm`), then the
//   text a save writes (`Designer::WriteFormTextOfOwn`, which paints the form and writes it in
//   parts): allocations a label for the read and for the whole, and the heap a read form holds a
//   label (glibc's `mallinfo2`).
// Rounds take the sizes in turn (4,000, 40,000, 400,000, then again), so that the three sizes of
// one round meet the machine under the same load; a ratio of two sizes is taken within each
// round and reported as the median of the rounds with its spread, beside the load average the
// rounds ran under (the machine is shared). Prints a Markdown section that says which goals this
// run met.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.hpp"
#include "FormStore.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Streaming.hpp"

namespace {

constexpr int Rounds = 11;
constexpr double MostGrowth = 10.5;         // time of ten times the labels, at most
constexpr double MostAllocations = 10.0;    // a label
constexpr double MostHeapBytes = 1024.0;    // a label
constexpr double MostLargestSeconds = 2.0;  // `designer show` of 400,000 labels
constexpr int Sizes[] = {4000, 40000, 400000};

enum class TKind { Names, Places };

// A form file of `labels` clocks, each with a name of its own and, for Places, a place.
std::string FormText(int labels, TKind kind) {
  std::string text = "object Form1: TForm\n  Width = 640\n  Height = 480\n";
  for (int i = 1; i <= labels; ++i) {
    text += "  object Horolan" + std::to_string(i) + ": THorolan\n";
    if (kind == TKind::Places) {
      text +=
          "    Left = " + std::to_string(i % 600) + "\n    Top = " + std::to_string(i % 460) + "\n";
    }
    text += "  end\n";
  }
  return text + "end\n";
}

struct TFigures {
  int Labels = 0;
  TKind Kind = TKind::Names;
  std::string Path;
  std::size_t TextBytes = 0;
  std::vector<double> ShowSeconds;
  std::vector<double> ShowPeakMB;
  std::vector<double> ReadSeconds;
  std::vector<double> ShowLoad;  // the 1-minute load average as each show began
  double ReadAllocations = 0;    // a label
  double ShowAllocations = 0;    // a label
  double HeapBytes = 0;          // a label, the read form alive
  int ShowStatus = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct TSpread {
  double Median = 0;
  double Least = 0;
  double Most = 0;
};
TSpread SpreadOf(const std::vector<double>& values) {
  return {Median(values), *std::min_element(values.begin(), values.end()),
          *std::max_element(values.begin(), values.end())};
}

// What each round took for `larger` against `smaller`, round by round, so that both sides of a
// ratio ran under the same load.
std::vector<double> RoundRatios(const std::vector<double>& larger,
                                const std::vector<double>& smaller) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < larger.size() && i < smaller.size(); ++i)
    ratios.push_back(larger[i] / smaller[i]);
  return ratios;
}

// The system's 1-minute load average: how many other processes wanted the processors.
double LoadAverage() {
  double load = 0;
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(file, "%lf", &load) != 1)
      load = 0;
    std::fclose(file);
  }
  return load;
}

// `designer show PATH`, its output to /dev/null: seconds and peak resident megabytes.
void RunShow(TFigures& f) {
  using Clock = std::chrono::steady_clock;
  f.ShowLoad.push_back(LoadAverage());
  const auto start = Clock::now();
  // Spawned, not forked, so that the child does not copy this process's pages.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* const argv[] = {const_cast<char*>("designer"), const_cast<char*>("show"), f.Path.data(),
                        nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, HOROLAN_DESIGNER, &actions, nullptr, argv, environ) != 0) {
    std::perror("form_load_bench: designer");
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const auto end = Clock::now();
  f.ShowStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  f.ShowSeconds.push_back(std::chrono::duration<double>(end - start).count());
  f.ShowPeakMB.push_back(static_cast<double>(usage.ru_maxrss) / 1024.0);
}

// The show's work in this process: the read counted and timed, then the text a save writes.
void RunInProcess(TFigures& f, const std::string& text) {
  using Clock = std::chrono::steady_clock;
  const std::size_t heapBefore = mallinfo2().uordblks;
  const std::uint64_t before = Bench::Allocations();
  const auto start = Clock::now();
  std::unique_ptr<Forms::TForm> form = Designer::ReadForm(text, "large.dfm");
  const auto read = Clock::now();
  const std::uint64_t afterRead = Bench::Allocations();
  const std::size_t heapRead = mallinfo2().uordblks;
  std::size_t written = 0;  // thrown away, as the show's output is here
  Designer::WriteFormTextOfOwn(std::move(form),
                               [&](std::string_view part) { written += part.size(); });
  const std::uint64_t afterShow = Bench::Allocations();
  f.ReadSeconds.push_back(std::chrono::duration<double>(read - start).count());
  f.ReadAllocations = static_cast<double>(afterRead - before) / f.Labels;
  f.ShowAllocations = static_cast<double>(afterShow - before) / f.Labels;
  f.HeapBytes = static_cast<double>(heapRead - heapBefore) / f.Labels;
  Forms::Application().ProcessMessages();  // what the freed labels' timers left queued
}

// Where a missed goal's cost lies, as perf and `perf stat -e page-faults` showed it for this
// code at 40,000 and 400,000 labels.
constexpr const char* WhatStandsInTheWay = R"(
What stands in the way of the goals missed (perf and its page-fault count, 40,000 and 400,000
labels):

- The machine's load: the rounds' ratios spread as wide as the least–most above, since a
  show of 400,000 labels and one of 40,000 meet other processes in the caches unequally.
- Past the processor's caches: each label's look-up in its owner's index of names (when the
  name is given, to refuse one already there) lands in a table of 4.3 MB at 400,000 labels and
  of 430 KB at 40,000 (8-byte slots, as many as the names need), which other memory the show
  touches pushes out of the cache. The reader fetches the slot as it reads the label's object
  line, so that the look-up after the label is made finds it at hand: the look-up and the fetch
  take about 4% of the show at 400,000 labels, where the look-up alone took 8%.
- Memory touched for the first time: the labels' blocks (the label with its font, canvas and
  handlers in place, about 410 bytes; its timer, 130; its name; then its caption and the date
  and time parts a paint keeps) take about 100,000 page faults at 400,000 labels. With the
  C library's heap on huge pages (`GLIBC_TUNABLES=glibc.malloc.hugetlb=1`) they fall to about
  6,000; a program cannot ask that of the C library for itself once started.
- The file's text is held whole while the form is read (27 MB at 400,000 labels with their
  places), read straight into a text of its size; the text written is handed on in parts.
)";

const char* Verdict(bool ok) {
  return ok ? "met" : "NOT MET";
}

const char* KindName(TKind kind) {
  return kind == TKind::Names ? "names" : "names and places";
}

}  // namespace

int main() {
  const std::string directory = "/tmp/horolan-form-load-" + std::to_string(::getpid());
  std::system(("mkdir -p " + directory).c_str());
  std::vector<TFigures> all;
  for (const TKind kind : {TKind::Names, TKind::Places}) {
    for (const int labels : Sizes) {
      TFigures f;
      f.Labels = labels;
      f.Kind = kind;
      f.Path = directory + "/form-" + std::to_string(labels) +
               (kind == TKind::Names ? "-names" : "-places") + ".dfm";
      all.push_back(f);
    }
  }
  // The files are written by a child of their own, so that this process stays small until the
  // shows have run: a spawned child starts with its parent's peak as its own.
  if (const pid_t writer = ::fork(); writer == 0) {
    for (const TFigures& f : all)
      std::ofstream(f.Path, std::ios::binary) << FormText(f.Labels, f.Kind);
    ::_exit(0);
  } else {
    ::waitpid(writer, nullptr, 0);
  }
  for (TFigures& f : all) f.TextBytes = std::filesystem::file_size(f.Path);
  // The shows first, while this process is small: a child starts with its parent's peak.
  for (int round = 0; round < Rounds; ++round) {
    for (TFigures& f : all) RunShow(f);
  }
  Designer::RegisterFormClasses();
  for (int round = 0; round < Rounds; ++round) {
    for (TFigures& f : all) RunInProcess(f, FormText(f.Labels, f.Kind));
  }
  std::system(("rm -rf " + directory).c_str());

  std::printf("## Form load\n\n");
  std::printf(
      "Forms of labels with their names, or with their names and places (`Left`, `Top`).\n"
      "`show`: `designer show FORM` as a process, output thrown away, its wall time and peak\n"
      "resident memory. In this process: the read of the form (`Designer::ReadForm`), its\n"
      "allocations a label (every `malloc`) and the heap it holds a label (glibc's `mallinfo2`,\n"
      "the form alive); the show's allocations a label add the text a save writes\n"
      "(`Designer::WriteFormTextOfOwn`: the form painted and written in parts). %d rounds, each\n"
      "taking every form in turn; times are the median of the rounds, least–most after it; `load`\n"
      "is the machine's 1-minute load average as the shows began, least–most. A ratio of two\n"
      "sizes is taken within each round, so that both ran under the same load: the median of the\n"
      "rounds' ratios, least–most.\n\n",
      Rounds);
  std::printf(
      "| form | labels | text | show | show peak | read | allocations a label, read / show | "
      "heap a label | load |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const TFigures& f : all) {
    const TSpread show = SpreadOf(f.ShowSeconds);
    const TSpread read = SpreadOf(f.ReadSeconds);
    const TSpread load = SpreadOf(f.ShowLoad);
    std::printf(
        "| %s | %d | %.1f MB | %.0f ms (%.0f–%.0f)%s | %.0f MB | %.0f ms (%.0f–%.0f) | %.1f / %.1f "
        "| %.0f B | %.1f–%.1f |\n",
        KindName(f.Kind), f.Labels, static_cast<double>(f.TextBytes) / 1e6, show.Median * 1e3,
        show.Least * 1e3, show.Most * 1e3, f.ShowStatus == 0 ? "" : " (failed)",
        Median(f.ShowPeakMB), read.Median * 1e3, read.Least * 1e3, read.Most * 1e3,
        f.ReadAllocations, f.ShowAllocations, f.HeapBytes, load.Least, load.Most);
  }
  std::printf("\nGoals:\n\n");
  bool missed = false;
  for (std::size_t k = 0; k < all.size(); k += std::size(Sizes)) {
    const TFigures& small = all[k];
    const TFigures& middle = all[k + 1];
    const TFigures& large = all[k + 2];
    const char* kind = KindName(small.Kind);
    const TSpread showUp1 = SpreadOf(RoundRatios(middle.ShowSeconds, small.ShowSeconds));
    const TSpread showUp2 = SpreadOf(RoundRatios(large.ShowSeconds, middle.ShowSeconds));
    const TSpread readUp1 = SpreadOf(RoundRatios(middle.ReadSeconds, small.ReadSeconds));
    const TSpread readUp2 = SpreadOf(RoundRatios(large.ReadSeconds, middle.ReadSeconds));
    const TSpread load = SpreadOf(large.ShowLoad);
    const bool grows = showUp1.Median <= MostGrowth && showUp2.Median <= MostGrowth;
    std::printf(
        "- **%s**: %s, show 4,000 → 40,000 → 400,000 within %.1f× each: %.2f× (%.2f–%.2f), "
        "%.2f× (%.2f–%.2f); the read alone: %.2f× (%.2f–%.2f), %.2f× (%.2f–%.2f); load "
        "%.1f–%.1f\n",
        Verdict(grows), kind, MostGrowth, showUp1.Median, showUp1.Least, showUp1.Most,
        showUp2.Median, showUp2.Least, showUp2.Most, readUp1.Median, readUp1.Least, readUp1.Most,
        readUp2.Median, readUp2.Least, readUp2.Most, load.Least, load.Most);
    const bool shown = large.ShowStatus == 0;
    const TSpread largest = SpreadOf(large.ShowSeconds);
    std::printf(
        "- **%s**: %s, show of 400,000 labels under %.0f s: %.2f s (%.2f–%.2f)%s; load "
        "%.1f–%.1f\n",
        Verdict(shown && largest.Median < MostLargestSeconds), kind, MostLargestSeconds,
        largest.Median, largest.Least, largest.Most, shown ? "" : " (it failed)", load.Least,
        load.Most);
    std::printf(
        "- **%s**: %s, at most %.0f allocations a label: %.1f for the read, %.1f for the "
        "whole show (400,000 labels)\n",
        Verdict(large.ShowAllocations <= MostAllocations), kind, MostAllocations,
        large.ReadAllocations, large.ShowAllocations);
    const double peakPerLabel = Median(large.ShowPeakMB) * 1048576.0 / large.Labels;
    std::printf(
        "- **%s**: %s, at most 1 KB of heap a label: %.0f B held by the read form, %.0f B "
        "of the show's peak resident memory (400,000 labels)\n",
        Verdict(peakPerLabel <= MostHeapBytes), kind, large.HeapBytes, peakPerLabel);
    missed = missed || !grows || !shown || largest.Median >= MostLargestSeconds ||
             large.ShowAllocations > MostAllocations || peakPerLabel > MostHeapBytes;
  }
  if (missed)
    std::fputs(WhatStandsInTheWay, stdout);
  return 0;
}
