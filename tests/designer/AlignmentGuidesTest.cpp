#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "designer/AlignmentGuides.hpp"

namespace {

using Designer::FindGuides;
using Designer::TGuideBox;

// Across the form: the moved box's edges, centre and text baseline against those of the others,
// each kind only with its own kind, the nearest within reach winning. The moved label stands at
// rows 20..32 with its baseline at 30.
TEST(AlignmentGuides, BaselinesLineUpOnlyWithBaselinesAndTheNearestLineWins) {
  const TGuideBox label{{0, 20, 50, 33}, 30};
  struct TCase {
    const char* What;
    TGuideBox Moved;
    std::vector<TGuideBox> Others;
    int Reach;
    std::optional<int> Across;
    int Shift;
    bool OnBaseline;
  };
  const TCase cases[] = {
      {"a taller one's baseline 3 below", label, {{{100, 0, 150, 42}, 33}}, 4, 33, 3, true},
      {"a baseline above pulls up", label, {{{100, 9, 150, 51}, 28}}, 4, 28, -2, true},
      {"exactly, where the reach is none", label, {{{100, 0, 150, 42}, 30}}, 0, 30, 0, true},
      {"one pixel beyond the reach", label, {{{100, 0, 150, 42}, 35}}, 4, std::nullopt, 0, false},
      {"a top near the baseline is no guide",
       label,
       {{{100, 31, 150, 90}, 85}},
       4,
       std::nullopt,
       0,
       false},
      {"a box without text: its top near the baseline is none",
       label,
       {{{100, 31, 150, 90}, std::nullopt}},
       4,
       std::nullopt,
       0,
       false},
      {"the moved box without text meets no baseline",
       {{0, 20, 50, 33}, std::nullopt},
       {{{100, 0, 150, 42}, 33}},
       4,
       std::nullopt,
       0,
       false},
      {"a bottom nearer than the baseline wins",
       label,
       {{{100, 0, 150, 42}, 33}, {{200, 0, 250, 34}, std::nullopt}},
       4,
       33,
       1,
       false},
      {"the baseline nearer than a bottom wins",
       label,
       {{{100, 0, 150, 42}, 31}, {{200, 0, 250, 35}, std::nullopt}},
       4,
       31,
       1,
       true},
  };
  for (const TCase& c : cases) {
    const Designer::TGuideLines lines = FindGuides(c.Moved, c.Others, c.Reach);
    EXPECT_EQ(lines.Across, c.Across) << c.What;
    EXPECT_EQ(lines.Shift.Y, c.Shift) << c.What;
    EXPECT_EQ(lines.OnBaseline, c.OnBaseline) << c.What;
  }
}

// Down the form the edges and centres line up as before; a baseline never makes a vertical
// guide, and edges at the ends of the coordinates measure without overflow.
TEST(AlignmentGuides, EdgesAndCentresLineUpDownTheForm) {
  struct TCase {
    const char* What;
    TGuideBox Moved;
    std::vector<TGuideBox> Others;
    std::optional<int> Down;
    int Shift;
  };
  const TCase cases[] = {
      {"left edges", {{13, 0, 63, 10}, 8}, {{{10, 100, 60, 110}, 108}}, 10, -3},
      {"right edges (the last pixel)",
       {{0, 0, 58, 10}, std::nullopt},
       {{{20, 50, 60, 60}, std::nullopt}},
       59,
       2},
      {"centres", {{0, 0, 40, 10}, std::nullopt}, {{{-2, 50, 44, 60}, std::nullopt}}, 21, 1},
      {"far", {{0, 0, 40, 10}, std::nullopt}, {{{45, 50, 55, 60}, std::nullopt}}, std::nullopt, 0},
      {"at the ends of the coordinates",
       {{INT32_MAX - 10, 0, INT32_MAX, 10}, std::nullopt},
       {{{INT32_MIN, 50, INT32_MIN + 10, 60}, std::nullopt}},
       std::nullopt,
       0},
  };
  for (const TCase& c : cases) {
    const Designer::TGuideLines lines = FindGuides(c.Moved, c.Others, 4);
    EXPECT_EQ(lines.Down, c.Down) << c.What;
    EXPECT_EQ(lines.Shift.X, c.Shift) << c.What;
  }
}

}  // namespace
