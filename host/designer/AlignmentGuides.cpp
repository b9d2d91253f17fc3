#include "AlignmentGuides.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace Designer {

namespace {

struct TAxisGuide {
  int Shift = 0;
  std::optional<int> At;
  bool OnBaseline = false;
};

// The lines of one side of a box: its start, its middle, its last pixel, each the pixel row or
// column a guide is drawn on, and across, its baseline, where it has one. In 64 bits, so that
// edges near the ends of the coordinates do not overflow.
struct TLines {
  std::array<std::int64_t, 3> Edges;
  std::optional<std::int64_t> Baseline;
};

TLines LinesOf(const TGuideBox& box, bool across) {
  const std::int64_t a = across ? box.Bounds.Top : box.Bounds.Left;
  const std::int64_t b = across ? box.Bounds.Bottom : box.Bounds.Right;
  TLines lines{{a, a + (b - a) / 2, b - 1}, std::nullopt};
  if (across && box.Baseline)
    lines.Baseline = *box.Baseline;
  return lines;
}

TAxisGuide Nearest(const TGuideBox& moved, const std::vector<TGuideBox>& others, bool across,
                   int reach) {
  const TLines mine = LinesOf(moved, across);
  TAxisGuide best;
  std::int64_t bestGap = std::int64_t{reach} + 1;
  const auto consider = [&](std::int64_t theirs, std::int64_t ours, bool baseline) {
    const std::int64_t gap = theirs - ours;
    if (std::llabs(gap) < bestGap) {
      bestGap = std::llabs(gap);
      best = {static_cast<int>(gap), static_cast<int>(theirs), baseline};
    }
  };
  for (const TGuideBox& other : others) {
    const TLines theirs = LinesOf(other, across);
    for (std::size_t kind = 0; kind < mine.Edges.size(); ++kind)
      consider(theirs.Edges[kind], mine.Edges[kind], false);
    if (mine.Baseline && theirs.Baseline)
      consider(*theirs.Baseline, *mine.Baseline, true);
  }
  return best;
}

}  // namespace

TGuideLines FindGuides(const TGuideBox& moved, const std::vector<TGuideBox>& others, int reach) {
  const TAxisGuide down = Nearest(moved, others, false, reach);
  const TAxisGuide across = Nearest(moved, others, true, reach);
  return {{down.Shift, across.Shift}, down.At, across.At, across.OnBaseline};
}

}  // namespace Designer
