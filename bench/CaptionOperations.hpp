#pragma once

#include <time.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Horlan {
class THorolan;
}

// The operations that the timing run and the instruction-count run both measure: ours, the
// bare clock readings they are held against, and the peers that build the same caption.
namespace Bench {

// One shown form on the system clock, with a label for each group of settings measured, each
// painted once so that its text is current.
class TCaptionScene {
 public:
  TCaptionScene();
  ~TCaptionScene();
  TCaptionScene(const TCaptionScene&) = delete;
  TCaptionScene& operator=(const TCaptionScene&) = delete;

  Horlan::THorolan& Defaults() { return *FDefaults; }
  Horlan::THorolan& DateOnly() { return *FDateOnly; }
  Horlan::THorolan& TimeOnly() { return *FTimeOnly; }
  Horlan::THorolan& Neither() { return *FNeither; }
  Horlan::THorolan& MonthFirst24Hour() { return *FMonthFirst24Hour; }

 private:
  struct TForms;
  std::unique_ptr<TForms> FForms;
  Horlan::THorolan* FDefaults;
  Horlan::THorolan* FDateOnly;
  Horlan::THorolan* FTimeOnly;
  Horlan::THorolan* FNeither;
  Horlan::THorolan* FMonthFirst24Hour;
};

// One measured operation. It returns a number drawn from its result (a text length, a
// minute) so that the work cannot be left out.
struct TOperation {
  std::string_view Name;
  std::size_t (*Run)(TCaptionScene& scene);
};

std::span<const TOperation> Operations();

// Each peer's caption for a local time, with the hour and suffix our label shows: the 12-hour
// clock with midnight as 00 and noon as 12 pm.
std::string StrftimeCaption(const tm& local);
std::string FmtCaption(const tm& local);
std::string QtCaption(time_t instant);

// The caption written by hand, with no formatter: the day and the month's name from `date`, the
// hour and minute from `time` (the same moment when both are one reading), into `text`, which
// holds any caption. Returns its length.
std::size_t HandCaption(const tm& date, const tm& time, char* text);
constexpr std::size_t HandCaptionRoom = 40;

// One reading as the C library gives it: clock_gettime(CLOCK_REALTIME), then localtime_r.
tm LocalTimeNow();

// Compares every peer's caption with ours for a set of moments chosen to show the hours and
// days that differ most, and once on the live clock. Returns the moments compared; throws
// std::runtime_error, naming the moment and the texts, at the first disagreement.
int CheckPeersAgree();

}  // namespace Bench
