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

// `rect` moved by `by`.
constexpr TRect Offset(const TRect& rect, TPoint by) noexcept {
  return {SaturatingAdd(rect.Left, by.X), SaturatingAdd(rect.Top, by.Y),
          SaturatingAdd(rect.Right, by.X), SaturatingAdd(rect.Bottom, by.Y)};
}

}  // namespace Types
