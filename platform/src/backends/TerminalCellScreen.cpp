/*
 * Turns a grid of cells into the terminal bytes that show it, writing as few as it can. Fit sizes
 * the grid, Invalidate widens one span of columns per row plus a rectangle around them all,
 * BlankInvalid empties those cells for composing, and Flush compares them with its record of what
 * the terminal holds. Flush then updates that record and drops the spans, so a cell changed
 * outside an invalid span stays unwritten until something invalidates it. The status line takes a
 * separate path, guarded by its own flag.
 */
#include "backends/TerminalCellScreen.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "backends/TerminalText.hpp"
#include "vcl/SysUtils.hpp"

namespace Backends {

namespace {

constexpr std::string_view AttributesOff = "\x1b[0m";
constexpr char32_t Unshown = 0;  // a glyph no cell holds: forces the cell to be written
constexpr int ShortGap = 4;      // unchanged cells written over rather than jumped

}  // namespace

TCell TextCell(unsigned char byte, std::int32_t color, std::uint8_t style) {
  return TCell{SysUtils::TextGlyph(byte), color, style};
}

// The capabilities are held by reference, so they must outlive the screen.
TCellScreen::TCellScreen(const TTerminalCapabilities& caps, TTerminalColors colors, bool utf8)
    : FCaps(caps), FColors(colors), FUtf8(utf8) {}

void TCellScreen::SetSize(int columns, int rows) {
  FColumns = columns;
  FRows = rows;
}

void TCellScreen::Fit() {
  const Types::TRect area = Area();
  const std::size_t size =
      static_cast<std::size_t>(area.Right) * static_cast<std::size_t>(area.Bottom);
  if (!FCells.empty() && FCells.size() == size &&
      FInvalid.size() == static_cast<std::size_t>(area.Bottom))
    return;
  FCells.assign(size, TCell{});
  FInvalid.assign(static_cast<std::size_t>(area.Bottom), TSpan{});
  // Reset before InvalidateAll, which would otherwise merge with bounds that may name rows the new
  // grid lacks.
  FInvalidBounds = {};
  InvalidateAll();
}

void TCellScreen::Invalidate(const Types::TRect& cells) {
  const Types::TRect area = Area();
  const int left = std::max(cells.Left, area.Left);
  const int right = std::min(cells.Right, area.Right);
  const int top = std::max(cells.Top, area.Top);
  // Also limited by the spans that exist: before the first Fit there are none, and the call does
  // nothing.
  const int bottom = std::min({cells.Bottom, area.Bottom, static_cast<int>(FInvalid.size())});
  if (left >= right || top >= bottom)
    return;
  for (int row = top; row < bottom; ++row) {
    TSpan& span = FInvalid[static_cast<std::size_t>(row)];
    if (span.Right <= span.Left) {
      span = {left, right};
    } else {
      // One span per row, so a gap is swallowed: [2, 5) joined with [10, 12) becomes [2, 12).
      span = {std::min(span.Left, left), std::max(span.Right, right)};
    }
  }
  if (!AnyInvalid()) {
    FInvalidBounds = {left, top, right, bottom};
  } else {
    FInvalidBounds = {std::min(FInvalidBounds.Left, left), std::min(FInvalidBounds.Top, top),
                      std::max(FInvalidBounds.Right, right),
                      std::max(FInvalidBounds.Bottom, bottom)};
  }
}

void TCellScreen::ClearInvalid() {
  for (int row = FInvalidBounds.Top; row < FInvalidBounds.Bottom; ++row)
    FInvalid[static_cast<std::size_t>(row)] = {};
  FInvalidBounds = {};
}

void TCellScreen::BlankInvalid() {
  for (int row = FInvalidBounds.Top; row < FInvalidBounds.Bottom; ++row) {
    const TSpan span = FInvalid[static_cast<std::size_t>(row)];
    for (int column = span.Left; column < span.Right; ++column) At(column, row) = TCell{};
  }
}

TCell& TCellScreen::At(int column, int row) {
  return const_cast<TCell&>(std::as_const(*this).At(column, row));
}

const TCell& TCellScreen::At(int column, int row) const {
  // The column needs its own check: at width 80, column 80 of row 0 would quietly be column 0 of
  // row 1. A bad row falls outside the vector, and its at() throws.
  if (column < 0 || column >= FColumns)
    throw std::out_of_range("no such cell");
  return FCells.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(FColumns) +
                   static_cast<std::size_t>(column));
}

void TCellScreen::SetStatus(std::string_view text) {
  FStatus.clear();
  for (unsigned char byte : text) FStatus.push_back(TextCell(byte));
  FStatusShown = false;
}

// A glyph the locale cannot show is a question mark.
void TCellScreen::AppendGlyph(std::string& out, char32_t glyph) const {
  if (glyph < 0x80 || FUtf8) {
    AppendUtf8(out, glyph);
  } else {
    out += '?';
  }
}

std::string_view TCellScreen::Flush() {
  std::string& out = FOut;
  out.clear();
  const int width = FColumns;
  // Differing sizes mean a first flush, a call to Forget or a changed number of cells. A new shape
  // with the same number, 80 by 20 made 40 by 40, goes unnoticed unless Forget is called.
  if (!FCells.empty() && FShown.size() != FCells.size()) {
    if (FCaps.Attributes)
      out += AttributesOff;
    out += FCaps.Clear;
    FShown.assign(FCells.size(), TCell{Unshown});
    // The clear wiped the last line too.
    FStatusShown = false;
    InvalidateAll();
  }
  // Whether a cell at most ShortGap further along the row has still to be written.
  auto ChangeWithin = [&](std::size_t index, int column) {
    // With column 3 just written and 8 changed, columns 4 to 7 are written again; were 9 the next
    // change, the cursor would jump.
    for (int step = 1; step <= ShortGap && column + step < width; ++step) {
      if (FCells[index + static_cast<std::size_t>(step)] !=
          FShown[index + static_cast<std::size_t>(step)])
        return true;
    }
    return false;
  };
  TSgr current;  // the attributes in force
  TSgr wanted;
  int cursorColumn = -1;
  int cursorRow = -1;
  for (int row = FInvalidBounds.Top; row < FInvalidBounds.Bottom; ++row) {
    const TSpan span = FInvalid[static_cast<std::size_t>(row)];
    for (int column = span.Left; column < span.Right; ++column) {
      const auto index = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(column);
      const TCell& cell = FCells[index];
      // A short run of unchanged cells is cheaper written again than jumped over.
      if (cell == FShown[index] &&
          !(row == cursorRow && column == cursorColumn && ChangeWithin(index, column)))
        continue;
      if (column != cursorColumn || row != cursorRow)
        FCaps.AppendMoveTo(out, column, row);
      if (FCaps.Attributes) {
        // Without colour, a filled cell (what is chosen, a mark) shows in reverse.
        const bool reverse =
            FColors == TTerminalColors::None && cell.Background >= 0 && FCaps.Reverse;
        wanted.Set(cell, FColors, FCaps.Styles, reverse);
        if (wanted != current) {
          out += wanted.View();
          current = wanted;
        }
      }
      AppendGlyph(out, cell.Glyph);
      FShown[index] = cell;
      // Past the last column this matches no cell, so the next row starts with an explicit move
      // and never relies on the terminal wrapping.
      cursorColumn = column + 1;
      cursorRow = row;
    }
  }
  ClearInvalid();
  if (!FStatusShown && FRows > 0) {
    FCaps.AppendMoveTo(out, 0, FRows - 1);
    if (!current.Empty())
      out += AttributesOff;
    // The last column is left free, so that the bottom line cannot wrap and scroll the screen: 80
    // columns show at most 79 characters.
    const std::size_t shown =
        std::min<std::size_t>(FStatus.size(), static_cast<std::size_t>(FColumns - 1));
    for (std::size_t i = 0; i < shown; ++i) AppendGlyph(out, FStatus[i].Glyph);
    // The rest of the line is cleared, in spaces where the terminal has no way of its own.
    if (!FCaps.ClearLine.empty()) {
      out += FCaps.ClearLine;
    } else if (FColumns - 1 > static_cast<int>(shown)) {
      out.append(static_cast<std::size_t>(FColumns - 1) - shown, ' ');
    }
    FStatusShown = true;
    current = {};
  }
  // Each flush assumes that it starts with no attributes in force, so none may be left on here.
  if (!current.Empty())
    out += AttributesOff;
  return out;
}

}  // namespace Backends
