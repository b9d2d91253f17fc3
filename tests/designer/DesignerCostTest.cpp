// What a key in the designer costs, counted through the real path: the terminal's input read
// from a pipe, the loop's turn, the inspector's refresh and the frame written to a pipe. A key
// that moves the chosen control changes that control and the rows that show it: its work must
// not grow with the rest of the form. Counts, not times: the times are frame_bench's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ArrowKeys.hpp"
#include "LoadedPackage.hpp"
#include "vcl/Testing.hpp"

namespace {

struct TKeyCost {
  std::int64_t Allocations = 0;  // the most one key took
  std::int64_t Writes = 0;
};

// Arrows that move the chosen clock right and left in turn; what the keys after the first few
// cost.
TKeyCost MeasureKeys(int labels) {
  setenv("TERM", "xterm", 1);
  unsetenv("NO_COLOR");
  unsetenv("COLORTERM");
  const Designer::TLoadedPackage package{HOROLAN_PACKAGE};
  const Designer::TLoadedPackage standard{HOROLAN_STANDARD_PACKAGE};
  TArrowKeys keys(labels,
                  testing::TempDir() + "designer-cost-" + std::to_string(getpid()) + ".dfm");
  EXPECT_EQ(keys.Chosen().ClassType().ClassName, std::string_view("THorolan"));
  TKeyCost cost;
  constexpr int Keys = 12;
  const std::int64_t writes = keys.Terminal().FrameCounts().Writes;
  for (int key = 0; key < Keys; ++key) {
    keys.Send();
    const std::int64_t start = Testing::AllocationsMade();
    keys.Take();
    const std::int64_t made = Testing::AllocationsMade() - start;
    EXPECT_TRUE(keys.Moved());
    // The first keys grow the buffers that later ones reuse.
    if (key >= 4)
      cost.Allocations = std::max(cost.Allocations, made);
    keys.Output().Drain();
  }
  cost.Writes = keys.Terminal().FrameCounts().Writes - writes;
  EXPECT_EQ(cost.Writes, Keys);
  return cost;
}

// A key on a form of two hundred labels does what a key on a form of one does: the saved size
// the inspector shows is measured on the chosen component alone, and nothing else of the form
// is written, read or painted again.
TEST(DesignerCost, AKeyCostsTheSameWhateverTheFormHolds) {
  const TKeyCost one = MeasureKeys(1);
  for (const int labels : {50, 200}) {
    SCOPED_TRACE(std::to_string(labels) + " labels");
    const TKeyCost many = MeasureKeys(labels);
    EXPECT_EQ(many.Allocations, one.Allocations);
  }
}

}  // namespace
