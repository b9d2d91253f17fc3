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

  // Makes the cells fit the terminal's size, every one blank and to be composed when the size
  // changed or nothing was composed yet.
  void Fit();
  // Whether anything has been composed yet.
  bool Composed() const { return !FCells.empty(); }
  TCell& At(int column, int row);
  const TCell& At(int column, int row) const;

  // The cells to be composed again and compared with the terminal at the next flush, as a span
  // of columns on each row: what a frame costs follows what changed, not the screen's size.
  void Invalidate(const Types::TRect& cells);
  void InvalidateAll() { Invalidate(Area()); }
  bool AnyInvalid() const { return FInvalidBounds.Bottom > FInvalidBounds.Top; }
  // The smallest rectangle that holds every invalid cell.
  const Types::TRect& InvalidBounds() const { return FInvalidBounds; }
  // The invalid columns [Left, Right) of a row; empty on rows that are whole.
  struct TSpan {
    int Left = 0;
    int Right = 0;
  };
  TSpan InvalidSpan(int row) const {
    return row >= FInvalidBounds.Top && row < FInvalidBounds.Bottom
               ? FInvalid[static_cast<std::size_t>(row)]
               : TSpan{};
  }
  // Whether any cell of `cells` is invalid: row by row, so that cells beside the invalid ones on
  // rows of their own are not taken for them.
  bool AnyInvalidIn(const Types::TRect& cells) const {
    const int top = std::max(cells.Top, FInvalidBounds.Top);
    const int bottom = std::min(cells.Bottom, FInvalidBounds.Bottom);
    for (int row = top; row < bottom; ++row) {
      const TSpan span = FInvalid[static_cast<std::size_t>(row)];
      if (span.Left < cells.Right && cells.Left < span.Right)
        return true;
    }
    return false;
  }
  bool IsInvalid(int column, int row) const {
    const TSpan span = InvalidSpan(row);
    return column >= span.Left && column < span.Right;
  }
  // The invalid cells blank, where their composition starts.
  void BlankInvalid();

  void SetStatus(std::string_view text);
  // What the terminal shows is unknown (a new size, a terminal taken back): the next flush
  // clears it and writes everything.
  void Forget() { FShown.clear(); }
  // The bytes that bring the terminal from what it shows to these cells: the invalid cells that
  // differ, and the status line when it changed. Every cell is valid afterwards. The bytes are
  // the screen's own buffer, good until the next flush, so that a frame allocates nothing once
  // the buffer has grown to what frames write.
  std::string_view Flush();

 private:
  void AppendGlyph(std::string& out, char32_t glyph) const;
  void ClearInvalid();

  const TTerminalCapabilities& FCaps;
  TTerminalColors FColors;
  bool FUtf8;
  int FColumns = 80;
  int FRows = 24;
  std::vector<TCell> FCells;  // the area, row by row
  std::vector<TCell> FShown;  // what the terminal holds; empty when it must be drawn afresh
  std::vector<TCell> FStatus;
  bool FStatusShown = false;
  std::vector<TSpan> FInvalid;  // one for each row of the area
  Types::TRect FInvalidBounds;
  std::string FOut;
};

}  // namespace Backends
