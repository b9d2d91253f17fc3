#pragma once
#if !defined(VCL30_LAYER_CONTROLS)
#error "vcl/Grids.hpp is of the platform's controls layer, which this code does not link"
#endif

#include <vector>

#include "vcl/Controls.hpp"
#include "vcl/Graphics.hpp"

namespace Grids {

// A table of texts in rows and columns, one row chosen. Up, Down, Page Up, Page Down, Home and
// End choose another row while the grid has the keys, a click chooses the row under it, and the
// rows scroll so that the chosen one is in sight; each change of row calls OnSelect. A row may
// be drawn in a style of its own, to make it stand out.
class TStringGrid : public Controls::TWinControl {
  VCL_CLASS_INFO

  explicit TStringGrid(Classes::TComponent* AOwner);
  ~TStringGrid() override;

  int ColCount() const { return FColCount; }
  void SetColCount(int Value);
  int RowCount() const { return FRowCount; }
  // Rows beyond the new count go; new rows are empty. A grid holds 100000 rows at the most, and
  // a row or a column 65536 pixels.
  void SetRowCount(int Value);
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int Value);
  // A column's width in pixels; the last column takes what is left of the grid's width.
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);

  // The text of a cell; cells outside the grid are empty, and setting one does nothing.
  System::AnsiString Cell(int col, int row) const;
  void SetCell(int col, int row, const System::AnsiString& text);
  Graphics::TFontStyles RowStyle(int row) const;
  void SetRowStyle(int row, Graphics::TFontStyles style);

  // The chosen row, -1 while the grid has no rows; a number outside the rows is brought inside.
  int Row() const { return FRow; }
  void SetRow(int Value);
  // The first row in sight.
  int TopRow() const { return FTopRow; }
  int VisibleRowCount() const;
  void SetOnSelect(TNotifyHandler handler) { FOnSelect = std::move(handler); }

  // The cell under a point, in the grid's pixels; -1 for what lies outside the rows or columns.
  int RowAt(int y) const;
  int ColAt(int x) const;
  // A cell's rectangle in the grid's pixels.
  Types::TRect CellRect(int col, int row) const;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // The whole grid is drawn again; a change of a cell's text or a row's style draws its rows
  // alone where the screen keeps the rest.
  void Invalidate() override;
  void MouseInput(const EventLoop::TMouseEvent& event) override;
  void KeyDown(EventLoop::TKey& key, EventLoop::TShiftState shift) override;

 protected:
  void Paint() override;

 private:
  static const TypInfo::TPropInfo Published[];
  void Resize();
  void ScrollInView();
  void InvalidateRow(int row);

  int FColCount = 2;
  int FRowCount = 0;
  int FDefaultRowHeight = 16;
  int FRow = -1;
  int FTopRow = 0;
  std::vector<int> FColWidths;
  std::vector<std::vector<System::AnsiString>> FCells;  // by row, then by column
  std::vector<Graphics::TFontStyles> FRowStyles;
  TNotifyHandler FOnSelect;
  // What the next paint draws: everything, or the rows from FChangedFirst to FChangedLast.
  bool FWholePaint = true;
  int FChangedFirst = 0;
  int FChangedLast = -1;
};

}  // namespace Grids
