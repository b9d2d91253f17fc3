#include "DesignMetrics.hpp"

#include <algorithm>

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
  return value >= 0 ? value / step * step : -((-value + step - 1) / step * step);
}

}  // namespace Designer
