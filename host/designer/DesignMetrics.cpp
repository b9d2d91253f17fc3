#include "DesignMetrics.hpp"

#include <algorithm>
#include <cstdint>

#include "vcl/Types.hpp"

namespace Designer {

TDesignMetrics TDesignMetrics::Of(const Forms::TScreen& screen) {
  const Controls::TScreenMetrics shown = screen.Metrics();
  TDesignMetrics metrics;
  metrics.Cell = shown.Cell;
  metrics.Char = Graphics::ScreenSurface().TextExtent("M", Graphics::TFontData{});
  metrics.Line = std::max(metrics.Char.cy, metrics.Cell.cy);
  metrics.Insets = screen.WindowFrame();
  metrics.Screen = shown.Size;
  return metrics;
}

int TDesignMetrics::Snap(int value, int step) {
  if (step <= 1)
    return value;
  // In 64 bits, so that the least int snaps without overflow; a result past the range saturates.
  const std::int64_t wide = value;
  return Types::Saturated(wide >= 0 ? wide / step * step : -((-wide + step - 1) / step * step));
}

}  // namespace Designer
