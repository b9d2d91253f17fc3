#pragma once

#include <algorithm>
#include <cstdint>

#include "vcl/Backends.hpp"
#include "vcl/Types.hpp"

// Form pixels as terminal cells. Wide arithmetic: a form or a control may lie anywhere, the
// terminal's cells are what is drawn.
namespace Backends {

// The cell a pixel lies in, and the first cell past a span that ends at `px`: the cells that a
// span of pixels touches, partly covered ones included.
inline std::int64_t CellFloor(std::int64_t px, int size) {
  return px >= 0 ? px / size : -((-px + size - 1) / size);
}
inline std::int64_t CellCeil(std::int64_t px, int size) {
  return -CellFloor(-px, size);
}

// A rectangle of cells in wide numbers, before it is cut to the screen.
struct TWideRect {
  std::int64_t Left, Top, Right, Bottom;
};

// The cells a span of pixels [from, to) draws in: those whose middle pixel it holds. Spans that
// do not overlap in pixels never share a cell, and spans side by side leave no cell between
// them, so controls that do not overlap on the form never erase each other. A span too small
// to hold a middle takes the one cell its own middle lies in, so that it still shows.
struct TCellSpan {
  std::int64_t First, Last;  // Last is past the span
};
inline TCellSpan CellSpan(std::int64_t from, std::int64_t to, int size) {
  const TCellSpan span{CellCeil(from - size / 2, size), CellCeil(to - size / 2, size)};
  if (span.Last > span.First || to <= from)
    return span;
  const std::int64_t middle = CellFloor(from + (to - from) / 2, size);
  return {middle, middle + 1};
}
// The cell a text's character drawn at `px` stands in: the one its pixels' middle falls in.
inline std::int64_t CellOfCharacter(std::int64_t px, int size) {
  return CellSpan(px, px + size, size).First;
}

inline TWideRect CellsOf(std::int64_t left, std::int64_t top, std::int64_t right,
                         std::int64_t bottom) {
  const TCellSpan columns = CellSpan(left, right, CellWidthPx);
  const TCellSpan rows = CellSpan(top, bottom, CellHeightPx);
  return {columns.First, rows.First, columns.Last, rows.Last};
}

inline TWideRect Offset(const TWideRect& r, std::int64_t columns, std::int64_t rows) {
  return {r.Left + columns, r.Top + rows, r.Right + columns, r.Bottom + rows};
}

// The part of `r` inside `limit`; empty rectangles keep Right >= Left and Bottom >= Top.
inline Types::TRect Within(const TWideRect& r, const Types::TRect& limit) {
  const std::int64_t left = std::clamp<std::int64_t>(r.Left, limit.Left, limit.Right);
  const std::int64_t top = std::clamp<std::int64_t>(r.Top, limit.Top, limit.Bottom);
  const std::int64_t right = std::clamp<std::int64_t>(r.Right, left, limit.Right);
  const std::int64_t bottom = std::clamp<std::int64_t>(r.Bottom, top, limit.Bottom);
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
          static_cast<int>(bottom)};
}

// A cell of wide numbers inside a wide rectangle; a cell inside a screen rectangle is
// Types::Contains.
inline bool Contains(const TWideRect& r, std::int64_t column, std::int64_t row) {
  return column >= r.Left && column < r.Right && row >= r.Top && row < r.Bottom;
}

}  // namespace Backends
