#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "backends/TerminalCapabilities.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Types.hpp"

// The terminal as cells: what is to be shown, what the terminal shows, and the bytes that bring
// the one to the other.
namespace Backends {

using TCell = TTerminalBackend::TCell;

// The cell that shows one byte of the platform's text: the code page's character for it, or
// the visible symbol of a control. The one way text becomes cells, for a form's text, a frame's
// title and the status line alike, so that no byte of text reaches the terminal as itself.
TCell TextCell(unsigned char byte, std::int32_t color = -1, std::uint8_t style = 0);

// The terminal's cells above its last line, and the status line on that last line. Every byte
// written is either one of the terminal's own sequences or a cell's glyph in the locale's
// encoding.
class TCellScreen {
 public:
  TCellScreen(const TTerminalCapabilities& caps, TTerminalColors colors, bool utf8);

  // The terminal's size in cells, the status line included.
  void SetSize(int columns, int rows);
  int TerminalColumns() const { return FColumns; }
  int TerminalRows() const { return FRows; }
  // The cells above the status line.
  Types::TRect Area() const { return {0, 0, FColumns, std::max(FRows - 1, 0)}; }

  // Every cell of the area blank, where a composition starts.
  void Blank();
  // Whether anything has been composed yet.
  bool Composed() const { return !FCells.empty(); }
  TCell& At(int column, int row);
  const TCell& At(int column, int row) const;

  void SetStatus(std::string_view text);
  // What the terminal shows is unknown (a new size, a terminal taken back): the next flush
  // clears it and writes everything.
  void Forget() { FShown.clear(); }
  // The bytes that bring the terminal from what it shows to these cells: the cells that
  // differ, and the status line when it changed.
  std::string Flush();

 private:
  void AppendGlyph(std::string& out, char32_t glyph) const;

  const TTerminalCapabilities& FCaps;
  TTerminalColors FColors;
  bool FUtf8;
  int FColumns = 80;
  int FRows = 24;
  std::vector<TCell> FCells;  // the area, row by row
  std::vector<TCell> FShown;  // what the terminal holds; empty when it must be drawn afresh
  std::vector<TCell> FStatus;
  bool FStatusShown = false;
};

}  // namespace Backends
