// Loading a large form: form file text of 4,000 and of 40,000 labels read into components and
// written back, as `designer show` does, each the median of seven runs, the two sizes taking
// turns so that both meet the machine as it is. Loading should grow with the form, not with its
// square: the goal is under 10 times the time of the smaller for the larger, and the section
// says whether this run met it. Prints a Markdown section with wall times, allocations and heap
// in use.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.hpp"
#include "Horlan.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Streaming.hpp"

namespace {

constexpr int Runs = 7;
constexpr double MostTimesTen = 10.0;  // the larger form's time over the smaller's, at most

// A form file of `labels` clocks, each with a name and a place of its own, as a designer saves.
std::string FormText(int labels) {
  std::string text = "object Form1: TForm\n  Width = 640\n  Height = 480\n";
  for (int i = 1; i <= labels; ++i) {
    const std::string n = std::to_string(i);
    text += "  object Horolan" + n + ": THorolan\n    Left = " + std::to_string(i % 600) +
            "\n    Top = " + std::to_string(i % 460) + "\n  end\n";
  }
  return text + "end\n";
}

struct TFigures {
  int Labels = 0;
  std::string Text;
  std::vector<double> Reads;
  std::vector<double> Writes;
  std::uint64_t Allocations = 0;
  std::size_t HeapBytes = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Loading is what a user does once, with nothing of the form in the processor's caches: each
// measurement starts after a walk through more memory than they hold.
void ColdCaches() {
  static std::vector<unsigned char> walk(std::size_t{256} << 20);
  for (std::size_t i = 0; i < walk.size(); i += 64)
    walk[i] = static_cast<unsigned char>(walk[i] + 1);
}

// One read and write of the form, its figures added to the others'.
void Measure(TFigures& figures) {
  using Clock = std::chrono::steady_clock;
  ColdCaches();
  const std::size_t heapBefore = mallinfo2().uordblks;
  const std::uint64_t allocationsBefore = Bench::Allocations();
  const auto start = Clock::now();
  std::unique_ptr<Classes::TComponent> form(
      Streaming::ReadComponentText(figures.Text, "large.dfm"));
  const auto read = Clock::now();
  const std::string written = Streaming::WriteComponentText(*form);
  const auto wrote = Clock::now();
  figures.Allocations = Bench::Allocations() - allocationsBefore;
  figures.HeapBytes = mallinfo2().uordblks - heapBefore;
  figures.Reads.push_back(std::chrono::duration<double>(read - start).count());
  figures.Writes.push_back(std::chrono::duration<double>(wrote - read).count());
  form.reset();
  Forms::Application().ProcessMessages();  // what the freed labels' timers left queued
}

}  // namespace

int main() {
  Classes::RegisterClass(Forms::TForm::ClassInfo);
  Horlan::Register();
  TFigures small;
  small.Labels = 4000;
  small.Text = FormText(small.Labels);
  TFigures large;
  large.Labels = 40000;
  large.Text = FormText(large.Labels);
  for (int run = 0; run < Runs; ++run) {
    Measure(small);
    Measure(large);
  }
  const double ratio = Median(large.Reads) / Median(small.Reads);
  const bool ok = ratio < MostTimesTen;

  std::printf("## Loading a large form\n\n");
  std::printf("Form file text of labels, each with its name and place, read into components\n");
  std::printf("(`ReadComponentText`) and written back (`WriteComponentText`); median of %d runs.\n",
              Runs);
  std::printf(
      "Allocations and heap in use (glibc's `mallinfo2`) are those of one read and write,\n");
  std::printf("with the form still alive.\n\n");
  std::printf("| labels | form text | read | write | allocations | heap in use |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const TFigures& f : {small, large}) {
    std::printf("| %d | %.2f MB | %.1f ms | %.1f ms | %llu | %.1f MB |\n", f.Labels,
                static_cast<double>(f.Text.size()) / 1e6, Median(f.Reads) * 1e3,
                Median(f.Writes) * 1e3, static_cast<unsigned long long>(f.Allocations),
                static_cast<double>(f.HeapBytes) / 1e6);
  }
  std::printf("\n40,000 labels take %.2f times the time of 4,000 (goal: under %.0f): %s\n", ratio,
              MostTimesTen, ok ? "met" : "NOT MET");
  return 0;
}
