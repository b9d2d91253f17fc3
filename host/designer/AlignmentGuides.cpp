#include "AlignmentGuides.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace Designer {

namespace {

struct TAxisGuide {
  int Shift = 0;
  std::optional<int> At;
};

// The lines of one side of a rectangle: its start, its middle, and its last pixel, each the
// pixel row or column a guide is drawn on. In 64 bits, so that edges near the ends of the
// coordinates do not overflow.
std::array<std::int64_t, 3> Lines(int start, int end) {
  const std::int64_t a = start;
  const std::int64_t b = end;
  return {a, a + (b - a) / 2, b - 1};
}

TAxisGuide Nearest(int start, int end, const std::vector<Types::TRect>& others, bool across,
                   int reach) {
  const auto mine = Lines(start, end);
  TAxisGuide best;
  std::int64_t bestGap = std::int64_t{reach} + 1;
  for (const Types::TRect& other : others) {
    const auto theirs = across ? Lines(other.Top, other.Bottom) : Lines(other.Left, other.Right);
    for (std::size_t kind = 0; kind < mine.size(); ++kind) {
      const std::int64_t gap = theirs[kind] - mine[kind];
      if (std::llabs(gap) < bestGap) {
        bestGap = std::llabs(gap);
        best = {static_cast<int>(gap), static_cast<int>(theirs[kind])};
      }
    }
  }
  return best;
}

}  // namespace

TGuideLines FindGuides(const Types::TRect& moved, const std::vector<Types::TRect>& others,
                       int reach) {
  const TAxisGuide down = Nearest(moved.Left, moved.Right, others, false, reach);
  const TAxisGuide across = Nearest(moved.Top, moved.Bottom, others, true, reach);
  return {{down.Shift, across.Shift}, down.At, across.At};
}

}  // namespace Designer
