/*
 * Gathers the screen measures from the backend and rounds positions to whole steps.
 */
#include "ScreenMetrics.hpp"

#include <algorithm>

namespace Designer {

TScreenMetrics TScreenMetrics::Of(Controls::TBackend& backend) {
  TScreenMetrics metrics;
  metrics.Cell = backend.CellSize();
  metrics.Char = Graphics::ScreenSurface().TextExtent("M", Graphics::TFontData{});
  metrics.Line = std::max(metrics.Char.cy, metrics.Cell.cy);
  metrics.Insets = backend.FrameInsets();
  metrics.Screen = backend.ScreenSize();
  return metrics;
}

int TScreenMetrics::Snap(int value, int step) {
  if (step <= 1)
    return value;
  // Rounds down on both sides of zero: with step 4, 5 gives 4 and -5 gives -8.
  return value >= 0 ? value / step * step : -((-value + step - 1) / step * step);
}

}  // namespace Designer
