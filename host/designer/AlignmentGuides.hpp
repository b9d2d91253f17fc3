#pragma once

#include <optional>
#include <vector>

#include "vcl/Types.hpp"

namespace Designer {

// Where a moved group lines up with what stands beside it, as layout tools show it: its left
// edge with another's left edge, its centre with a centre, its right edge with a right edge (and
// so down the form). A line of the group within `reach` pixels of the same kind of line of one
// of `others` pulls the group onto it; the nearest wins on each axis.
struct TGuideLines {
  Types::TPoint Shift;        // what the group moves by to line up
  std::optional<int> Down;    // the column of the vertical guide, if one holds
  std::optional<int> Across;  // the row of the horizontal guide
};

TGuideLines FindGuides(const Types::TRect& moved, const std::vector<Types::TRect>& others,
                       int reach);

}  // namespace Designer
