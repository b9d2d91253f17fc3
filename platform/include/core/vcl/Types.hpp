#pragma once
#if !defined(VCL30_LAYER_CORE)
#error "vcl/Types.hpp is of the platform's core layer, which this code does not link"
#endif

#include <cstdint>
#include <limits>

// Geometry shared by controls, canvases and backends, in form pixels.
namespace Types {

// Coordinates and sizes are ints, and a stored form may hold any of them: sums and differences
// are held to the range of int instead of wrapping, since whatever lies beyond it is off every
// screen anyway.
constexpr int Saturated(std::int64_t value) noexcept {
  constexpr std::int64_t Low = std::numeric_limits<int>::min();
  constexpr std::int64_t High = std::numeric_limits<int>::max();
  return static_cast<int>(value < Low ? Low : value > High ? High : value);
}
constexpr int SaturatingAdd(int a, int b) noexcept {
  return Saturated(std::int64_t{a} + b);
}
constexpr int SaturatingSubtract(int a, int b) noexcept {
  return Saturated(std::int64_t{a} - b);
}

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return SaturatingSubtract(Right, Left); }
  int Height() const { return SaturatingSubtract(Bottom, Top); }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A rectangle holds the points from its left and top edges up to, but not on, its right and
// bottom edges: rectangles side by side share no point, and one whose Right is not beyond its
// Left (or Bottom beyond Top) holds none. These compare and never add, so no edge of int can
// overflow them, a rectangle that reaches a saturated edge included.

// Whether `rect` holds the point (x, y), given in wide numbers as places are worked out before
// they are cut to int (the cells of a form far off the screen).
constexpr bool Contains(const TRect& rect, std::int64_t x, std::int64_t y) noexcept {
  return x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
}
constexpr bool Contains(const TRect& rect, TPoint point) noexcept {
  return Contains(rect, point.X, point.Y);
}
// Whether `outer` holds every point of `inner`; an empty `inner` lies in any rectangle.
constexpr bool Contains(const TRect& outer, const TRect& inner) noexcept {
  if (inner.Right <= inner.Left || inner.Bottom <= inner.Top)
    return true;
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}
// Whether two rectangles share a point; an empty one shares none.
constexpr bool Intersects(const TRect& a, const TRect& b) noexcept {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom &&
         a.Left < a.Right && a.Top < a.Bottom && b.Left < b.Right && b.Top < b.Bottom;
}

// The points both rectangles hold; empty (its Right at its Left, its Bottom at its Top) when
// they share none.
constexpr TRect Intersection(const TRect& a, const TRect& b) noexcept {
  TRect both{a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top,
             a.Right < b.Right ? a.Right : b.Right, a.Bottom < b.Bottom ? a.Bottom : b.Bottom};
  if (both.Right < both.Left)
    both.Right = both.Left;
  if (both.Bottom < both.Top)
    both.Bottom = both.Top;
  return both;
}

// `rect` moved by `by`.
constexpr TRect Offset(const TRect& rect, TPoint by) noexcept {
  return {SaturatingAdd(rect.Left, by.X), SaturatingAdd(rect.Top, by.Y),
          SaturatingAdd(rect.Right, by.X), SaturatingAdd(rect.Bottom, by.Y)};
}

}  // namespace Types
