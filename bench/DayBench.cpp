// A simulated day: 1, 100 and 10,000 labels on one shown form, on the manual clock, moved on
// 24 hours. Counts the ticks each label handled and the paints it got, and measures wall time,
// allocations and heap in use. Prints one JSON object; fails if a label's day is not exactly
// 2880 ticks and 1440 paints.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AllocationCounter.hpp"
#include "Horlan.hpp"
#include "vcl/Forms.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Testing.hpp"

namespace Horlan {

// Lets the day put a counting handler in front of each label's tick handler.
struct THorolanProbe {
  static ExtCtrls::TTimer& Timer(const THorolan& label) { return *label.FTimer; }
};

}  // namespace Horlan

namespace {

constexpr int TicksPerDay = 2880;   // one every 30 s
constexpr int PaintsPerDay = 1440;  // one each minute

// Counts each label's ticks, by the label's Tag, and the allocations of the tick handler
// itself, then hands the tick on to the label.
class TTickCounter : public System::TObject {
 public:
  explicit TTickCounter(std::size_t labels) : FTicks(labels, 0) {}

  void Tick(System::TObject* Sender) {
    auto& label = static_cast<Horlan::THorolan&>(*static_cast<ExtCtrls::TTimer*>(Sender)->Owner());
    ++FTicks[static_cast<std::size_t>(label.Tag())];
    const std::uint64_t before = Bench::Allocations();
    label.Update(Sender);
    FHandlerAllocations += Bench::Allocations() - before;
  }

  const std::vector<int>& Ticks() const { return FTicks; }
  std::uint64_t HandlerAllocations() const { return FHandlerAllocations; }

 private:
  std::vector<int> FTicks;
  std::uint64_t FHandlerAllocations = 0;
};

std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

struct TDayResult {
  int labels;
  long long ticks;
  long long paints;
  double seconds;
  std::uint64_t allocations;
  std::uint64_t handlerAllocations;
  double bytesPerLabel;
  double peakBytesPerLabel;
  bool exact;
  std::string fault;
};

TDayResult SimulateDay(int count) {
  // 00:00:10, so that no tick falls on a minute boundary; ticks come at 00:00:40, 00:01:10 ...
  // and the last of the day at 00:00:10 the next day.
  Testing::TManualClock clock(SysUtils::EncodeDate(2027, 3, 5) + SysUtils::EncodeTime(0, 0, 10, 0));
  const std::size_t heapBefore = HeapInUse();
  TTickCounter* counter = nullptr;
  TDayResult result{count, 0, 0, 0, 0, 0, 0, 0, true, {}};
  {
    Forms::TForm form(nullptr);
    std::vector<Horlan::THorolan*> labels;
    labels.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      auto* label = new Testing::TCounted<Horlan::THorolan>(&form);
      label->SetParent(&form);
      label->SetTag(i);
      labels.push_back(label);
    }
    form.Show();
    clock.Advance(std::chrono::milliseconds(0));  // the first paint of every label
    const std::size_t heapShown = HeapInUse();
    result.bytesPerLabel = static_cast<double>(heapShown - heapBefore) / count;

    counter = new TTickCounter(static_cast<std::size_t>(count));
    for (Horlan::THorolan* label : labels) {
      Horlan::THorolanProbe::Timer(*label).SetOnTimer(
          Classes::TNotifyEvent(counter, &TTickCounter::Tick));
    }
    std::vector<int> paintsBefore;
    for (Horlan::THorolan* label : labels) paintsBefore.push_back(Testing::PaintCount(*label));

    std::size_t heapPeak = heapShown;
    const std::uint64_t allocationsBefore = Bench::Allocations();
    const auto start = std::chrono::steady_clock::now();
    for (int hour = 0; hour < 24; ++hour) {
      clock.Advance(std::chrono::hours(1));
      heapPeak = std::max(heapPeak, HeapInUse());
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.allocations = Bench::Allocations() - allocationsBefore;
    result.handlerAllocations = counter->HandlerAllocations();
    result.peakBytesPerLabel = static_cast<double>(heapPeak - heapBefore) / count;

    for (std::size_t i = 0; i < labels.size(); ++i) {
      const int ticks = counter->Ticks()[i];
      const int paints = Testing::PaintCount(*labels[i]) - paintsBefore[i];
      result.ticks += ticks;
      result.paints += paints;
      if (result.exact && (ticks != TicksPerDay || paints != PaintsPerDay)) {
        result.exact = false;
        result.fault = "label " + std::to_string(i) + ": " + std::to_string(ticks) + " ticks, " +
                       std::to_string(paints) + " paints";
      }
    }
  }
  delete counter;
  return result;
}

}  // namespace

// The label counts may be given on the command line; 1, 100 and 10,000 otherwise.
int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty())
    counts = {1, 100, 10000};
  if (std::any_of(counts.begin(), counts.end(), [](int count) { return count <= 0; })) {
    std::fprintf(stderr, "usage: %s [LABELS...], each a positive number\n", argv[0]);
    return 2;
  }
  std::vector<TDayResult> results;
  for (int count : counts) {
    results.push_back(SimulateDay(count));
    const TDayResult& r = results.back();
    std::fprintf(stderr, "%d labels: %lld ticks, %lld paints in %.3f s%s%s\n", r.labels, r.ticks,
                 r.paints, r.seconds, r.exact ? "" : " -- NOT EXACT: ", r.fault.c_str());
  }
  std::printf("{\"days\": [\n");
  for (std::size_t i = 0; i < results.size(); ++i) {
    const TDayResult& r = results[i];
    std::printf(
        "  {\"labels\": %d, \"ticks\": %lld, \"paints\": %lld, \"seconds\": %.6f, "
        "\"allocations\": %llu, \"handler_allocations\": %llu, \"bytes_per_label\": %.1f, "
        "\"peak_bytes_per_label\": %.1f, \"exact\": %s, \"fault\": \"%s\"}%s\n",
        r.labels, r.ticks, r.paints, r.seconds, static_cast<unsigned long long>(r.allocations),
        static_cast<unsigned long long>(r.handlerAllocations), r.bytesPerLabel, r.peakBytesPerLabel,
        r.exact ? "true" : "false", r.fault.c_str(), i + 1 < results.size() ? "," : "");
  }
  std::printf("]}\n");
  const bool allExact =
      std::all_of(results.begin(), results.end(), [](const TDayResult& r) { return r.exact; });
  return allExact ? 0 : 1;
}
