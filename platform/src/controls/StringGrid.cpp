/*
 * Shows a table of text with one chosen row, scrolled by whole rows. Cells, row styles and column
 * widths are kept in arrays whose sizes follow the row and column counts. Keys and clicks go
 * through SetRow, which bounds the row, scrolls it into view and tells the handler. Changes ask
 * for one of two repaints: the whole grid, or a span of changed rows that Paint draws alone when
 * the canvas still has the rest.
 */
#include <algorithm>

#include "vcl/Grids.hpp"

namespace Grids {

namespace {

constexpr int DefaultColWidth = 64;
// What a grid holds at the most, so that its sums of pixels stay in range and a form file cannot
// ask it for more memory than a table wants.
constexpr int MostRows = 100000;
constexpr int MostPixels = 1 << 16;  // a row's height, a column's width
constexpr int CellPadding = 2;       // between a cell's left edge and its text

// The longest start of `text` that `width` pixels hold, as `canvas` measures.
std::string_view Fitting(Graphics::TCanvas& canvas, std::string_view text, int width) {
  // Shortens from the end, one char at a time, measuring again after each. A negative width, as in
  // a column narrower than the padding, leaves an empty text.
  std::size_t length = text.size();
  while (length > 0 && canvas.TextExtent(text.substr(0, length)).cx > width) --length;
  return text.substr(0, length);
}

}  // namespace

constinit const TypInfo::TPropInfo TStringGrid::Published[] = {
    TypInfo::Property<&TStringGrid::FColCount, &TStringGrid::SetColCount>(
        "ColCount", TypInfo::DefaultOrdinal(2)),
    TypInfo::Property<&TStringGrid::FRowCount, &TStringGrid::SetRowCount>(
        "RowCount", TypInfo::DefaultOrdinal(0)),
    TypInfo::Property<&TStringGrid::FDefaultRowHeight, &TStringGrid::SetDefaultRowHeight>(
        "DefaultRowHeight", TypInfo::DefaultOrdinal(16)),
};
constinit const TypInfo::TClassInfo TStringGrid::ClassInfo{
    "TStringGrid", "Grids", &Controls::TWinControl::ClassInfo,
    TypInfo::ConstructComponent<TStringGrid>, Published};

TStringGrid::TStringGrid(Classes::TComponent* AOwner) : TWinControl(AOwner) {
  FCanvas = new Graphics::TCanvas;
  SetTabStop(true);
  SetColor(Graphics::clWindow);
  FColWidths.assign(static_cast<std::size_t>(FColCount), DefaultColWidth);
  SetBounds(0, 0, 320, 120);
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetColCount(int Value) {
  // At least one column, so that there is a last one for ColWidth to stretch.
  Value = std::clamp(Value, 1, 256);
  if (Value == FColCount)
    return;
  FColCount = Value;
  FColWidths.resize(static_cast<std::size_t>(Value), DefaultColWidth);
  // Rows must be as long as the column count, since reading and painting index them by column on
  // that assumption. Text in columns cut off is lost.
  for (auto& row : FCells) row.resize(static_cast<std::size_t>(Value));
  Invalidate();
}

void TStringGrid::SetRowCount(int Value) {
  Value = std::clamp(Value, 0, MostRows);
  FRowCount = Value;
  FCells.resize(static_cast<std::size_t>(Value),
                std::vector<System::AnsiString>(static_cast<std::size_t>(FColCount)));
  FRowStyles.resize(static_cast<std::size_t>(Value));
  // Bounds the chosen row by the new count: with no rows it becomes -1, and when rows first appear
  // it becomes 0. This follows the resizing, because SetRow may call the handler, which can then
  // read the new cells.
  SetRow(FRow);
  Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int Value) {
  // Not below 1, because the visible row count and RowAt divide by it.
  FDefaultRowHeight = std::clamp(Value, 1, MostPixels);
  ScrollInView();
  Invalidate();
}

int TStringGrid::ColWidth(int col) const {
  if (col < 0 || col >= FColCount)
    return 0;
  // The last column takes whatever width the others leave, whatever was stored for it: in a grid
  // 320 wide with two columns of 64, it gets 256. When the others use up the width it gets 0.
  if (col == FColCount - 1) {
    int used = 0;
    for (int c = 0; c < col; ++c) used += FColWidths[static_cast<std::size_t>(c)];
    return std::max(Width() - used, 0);
  }
  return FColWidths[static_cast<std::size_t>(col)];
}

void TStringGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= FColCount)
    return;
  FColWidths[static_cast<std::size_t>(col)] = std::clamp(width, 0, MostPixels);
  Invalidate();
}

System::AnsiString TStringGrid::Cell(int col, int row) const {
  if (col < 0 || col >= FColCount || row < 0 || row >= FRowCount)
    return {};
  return FCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TStringGrid::SetCell(int col, int row, const System::AnsiString& text) {
  if (col < 0 || col >= FColCount || row < 0 || row >= FRowCount)
    return;
  System::AnsiString& cell = FCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  if (cell == text)
    return;
  cell = text;
  InvalidateRow(row);
}

Graphics::TFontStyles TStringGrid::RowStyle(int row) const {
  if (row < 0 || row >= FRowCount)
    return {};
  return FRowStyles[static_cast<std::size_t>(row)];
}

void TStringGrid::SetRowStyle(int row, Graphics::TFontStyles style) {
  if (row < 0 || row >= FRowCount)
    return;
  if (FRowStyles[static_cast<std::size_t>(row)] == style)
    return;
  FRowStyles[static_cast<std::size_t>(row)] = style;
  InvalidateRow(row);
}

void TStringGrid::SetRow(int Value) {
  // Callers may pass a row out of range, as KeyDown does at the ends; -1 stands for no row and
  // occurs when the grid is empty.
  Value = FRowCount == 0 ? -1 : std::clamp(Value, 0, FRowCount - 1);
  const bool changed = Value != FRow;
  const int top = FTopRow;
  FRow = Value;
  ScrollInView();
  // The same row again, in the same place, draws nothing new.
  if (changed || FTopRow != top)
    Invalidate();
  // Comes last, so that the handler sees the new row and scroll position in place.
  if (changed && FOnSelect)
    FOnSelect(this);
}

void TStringGrid::Invalidate() {
  // Marks the whole grid for painting. InvalidateRow calls the inherited method directly so as not
  // to set this.
  FWholePaint = true;
  TWinControl::Invalidate();
}

// A row out of sight draws nothing.
void TStringGrid::InvalidateRow(int row) {
  if (row < FTopRow || row >= FTopRow + VisibleRowCount())
    return;
  // A last row below the first means that no change is noted. Otherwise the span grows to take the
  // row in: changes to rows 3 and 7 give 3 to 7, with the rows between painted too.
  if (FChangedLast < FChangedFirst) {
    FChangedFirst = row;
    FChangedLast = row;
  } else {
    FChangedFirst = std::min(FChangedFirst, row);
    FChangedLast = std::max(FChangedLast, row);
  }
  TWinControl::Invalidate();
}

int TStringGrid::VisibleRowCount() const {
  // Counts full rows: a height of 120 with rows of 16 gives 7. A grid lower than one row still
  // counts one, so that scrolling has something to work with.
  return std::max(Height() / FDefaultRowHeight, 1);
}

void TStringGrid::ScrollInView() {
  const int visible = VisibleRowCount();
  if (FRow >= 0 && FRow < FTopRow)
    FTopRow = FRow;
  // Scrolls just far enough: with 7 rows visible from 0, choosing row 10 makes the top 4, which
  // shows 4 to 10.
  if (FRow >= FTopRow + visible)
    FTopRow = FRow - visible + 1;
  // Stops the view at the last full page, so no blank rows show while there are enough to fill it;
  // with fewer rows than fit, the top is 0.
  FTopRow = std::clamp(FTopRow, 0, std::max(FRowCount - visible, 0));
}

void TStringGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A new height changes how many rows fit, so the chosen row may have to be brought back into
  // view.
  ScrollInView();
}

int TStringGrid::RowAt(int y) const {
  if (y < 0 || y >= Height())
    return -1;
  const int row = FTopRow + y / FDefaultRowHeight;
  return row < FRowCount ? row : -1;
}

int TStringGrid::ColAt(int x) const {
  int left = 0;
  for (int col = 0; col < FColCount; ++col) {
    const int right = left + ColWidth(col);
    // The right edge belongs to the next column, and a column of width 0 is passed over.
    if (x >= left && x < right)
      return col;
    left = right;
  }
  return -1;
}

Types::TRect TStringGrid::CellRect(int col, int row) const {
  int left = 0;
  for (int c = 0; c < col && c < FColCount; ++c) left += ColWidth(c);
  // Relative to the scrolled view, so a row above it gets a negative top.
  const int top = (row - FTopRow) * FDefaultRowHeight;
  return {left, top, left + ColWidth(col), top + FDefaultRowHeight};
}

void TStringGrid::MouseInput(const EventLoop::TMouseEvent& event) {
  using EventLoop::TMouseAction;
  if (event.Action == TMouseAction::Down && event.Button == EventLoop::TMouseButton::mbLeft) {
    const int row = RowAt(event.Y);
    if (row >= 0)
      SetRow(row);
  } else if (event.Action == TMouseAction::WheelUp || event.Action == TMouseAction::WheelDown) {
    // The wheel moves the view and leaves the chosen row, which may go out of sight; the next
    // SetRow scrolls back to it.
    FTopRow += event.Action == TMouseAction::WheelUp ? -1 : 1;
    FTopRow = std::clamp(FTopRow, 0, std::max(FRowCount - VisibleRowCount(), 0));
    Invalidate();
  }
  TWinControl::MouseInput(event);
}

void TStringGrid::KeyDown(EventLoop::TKey& key, EventLoop::TShiftState shift) {
  // The inherited handling comes first and may change the key, which the switch below then sees.
  TWinControl::KeyDown(key, shift);
  const int page = VisibleRowCount();
  int next = FRow;
  switch (key) {
    case EventLoop::vkUp:
      next = FRow - 1;
      break;
    case EventLoop::vkDown:
      next = FRow + 1;
      break;
    case EventLoop::vkPageUp:
      next = FRow - page;
      break;
    case EventLoop::vkPageDown:
      next = FRow + page;
      break;
    case EventLoop::vkHome:
      next = 0;
      break;
    case EventLoop::vkEnd:
      next = FRowCount - 1;
      break;
    default:
      return;
  }
  SetRow(next);
  // Tells the caller that the key is used up. Other keys return earlier and keep their value.
  key = EventLoop::vkNone;
}

void TStringGrid::Paint() {
  Graphics::TCanvas& canvas = *FCanvas;
  Types::TRect area = GetClientRect();
  int first = FTopRow;
  int last = std::min(FRowCount, FTopRow + VisibleRowCount());
  // Painting the span alone requires that the canvas still holds everything outside it; when it
  // does not, the full range set above stands. For changed rows 3 to 5 the loop runs from 3 up to
  // but not including 6.
  if (!FWholePaint && FChangedLast >= FChangedFirst) {
    const Types::TRect rows{0, CellRect(0, FChangedFirst).Top, Width(),
                            CellRect(0, FChangedLast).Bottom};
    if (canvas.KeepsAllBut(rows)) {
      area = rows;
      first = FChangedFirst;
      last = std::min(last, FChangedLast + 1);
    }
  }
  // The notes are cleared before drawing starts, back to the empty span of 0 and -1.
  FWholePaint = false;
  FChangedFirst = 0;
  FChangedLast = -1;
  canvas.SetBrushColor(Color());
  canvas.FillRect(area);
  for (int row = first; row < last; ++row) {
    const bool chosen = row == FRow;
    if (chosen) {
      // The chosen row in the colours of what is chosen while the grid has the keys.
      canvas.SetBrushColor(Focused() ? Graphics::clHighlight : Graphics::clBtnFace);
      canvas.FillRect({0, CellRect(0, row).Top, Width(), CellRect(0, row).Bottom});
    }
    for (int col = 0; col < FColCount; ++col) {
      const Types::TRect cell = CellRect(col, row);
      // The font is set anew for each cell, since the chosen row changes its colour. The row's
      // style replaces the one from the control's font rather than adding to it.
      canvas.Font()->Assign(Font());
      canvas.Font()->SetStyle(FRowStyles[static_cast<std::size_t>(row)]);
      if (chosen && Focused())
        canvas.Font()->SetColor(Graphics::clHighlightText);
      const std::string_view text =
          FCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
      canvas.TextOut(cell.Left + CellPadding, cell.Top,
                     Fitting(canvas, text, cell.Width() - CellPadding));
    }
  }
}

}  // namespace Grids
