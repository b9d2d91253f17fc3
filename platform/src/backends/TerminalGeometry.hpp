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

inline TWideRect CellsOf(std::int64_t left, std::int64_t top, std::int64_t right,
                         std::int64_t bottom) {
  return {CellFloor(left, CellWidthPx), CellFloor(top, CellHeightPx), CellCeil(right, CellWidthPx),
          CellCeil(bottom, CellHeightPx)};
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
