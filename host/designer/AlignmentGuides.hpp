#pragma once

#include <optional>
#include <vector>

#include "vcl/Types.hpp"

namespace Designer {

// What a guide can line up: a component's place and, for one that shows a line of text, the row
// of that text's baseline, both in what holds it.
struct TGuideBox {
  Types::TRect Bounds;
  std::optional<int> Baseline;
};

// Where a moved group lines up with what stands beside it, as layout tools show it: its left
// edge with another's left edge, its centre with a centre, its right edge with a right edge (and
// so down the form), and its text's baseline with another's baseline, never with an edge. A line
// of the group within `reach` pixels of the same kind of line of one of `others` pulls the group
// onto it; the nearest wins on each axis.
struct TGuideLines {
  Types::TPoint Shift;        // what the group moves by to line up
  std::optional<int> Down;    // the column of the vertical guide, if one holds
  std::optional<int> Across;  // the row of the horizontal guide
  bool OnBaseline = false;    // the horizontal guide is where the texts stand
};

TGuideLines FindGuides(const TGuideBox& moved, const std::vector<TGuideBox>& others, int reach);

}  // namespace Designer
