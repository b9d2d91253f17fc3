#pragma once

#include "vcl/Forms.hpp"

namespace Designer {

// What the designer lays its forms out by, read from the screen in use: a terminal's cells are
// 8 x 16 pixels and its frames a cell wide, a window's steps are pixels and its frames the
// system's.
struct TDesignMetrics {
  Types::TSize Cell;    // the smallest step of place the screen shows
  Types::TSize Char;    // a character of the designer's font
  int Line;             // a line of text, and a row of the inspector
  Types::TRect Insets;  // the frame drawn around each window
  Types::TSize Screen;

  static TDesignMetrics Of(const Forms::TScreen& screen);
  // `value` on the screen's steps: the nearest multiple of `step` at or below it.
  static int Snap(int value, int step);
};

}  // namespace Designer
