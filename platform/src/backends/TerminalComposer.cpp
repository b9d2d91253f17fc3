#include "backends/TerminalComposer.hpp"

#include <algorithm>

#include "backends/TerminalText.hpp"

namespace Backends {

namespace {

// The background a fill leaves: the colours of a window's face are the terminal's own.
std::int32_t FillBackground(Graphics::TColor color) {
  if (color == Graphics::clBtnFace || color == Graphics::clWindow)
    return -1;
  return CellColor(color);
}

}  // namespace

TFrameComposer::TFrameComposer(TCellScreen& screen, TTerminalColors colors, bool utf8)
    : FScreen(screen), FColors(colors), FUtf8(utf8) {}

TFrameComposer::TFrame& TFrameComposer::FrameOf(const Controls::TWinControl& form) {
  auto found = std::find_if(FFrames.begin(), FFrames.end(),
                            [&](const TFrame& f) { return f.Form == &form; });
  if (found == FFrames.end()) {
    FFrames.push_back(TFrame{&form, {}});
    found = FFrames.end() - 1;
  }
  TFrame& frame = *found;
  const Types::TPoint place = form.ScreenPlace();
  frame.Caption = std::string(form.GetText().View());
  frame.Left = CellFloor(place.X, CellWidthPx);
  frame.Top = CellFloor(place.Y, CellHeightPx);
  frame.Columns = std::max<std::int64_t>(CellCeil(form.Width(), CellWidthPx), 0);
  frame.Rows = std::max<std::int64_t>(CellCeil(form.Height(), CellHeightPx), 0);
  return frame;
}

void TFrameComposer::BeginPaint(const Controls::TControl& control) {
  FCurrent = nullptr;
  const Controls::TWinControl* form = Controls::TopLevelWindow(control);
  if (form == nullptr)
    return;
  const TFrame& frame = FrameOf(*form);
  TLayer& layer = FLayers[&control];
  layer.Cells.clear();
  // Form pixels become screen cells past the frame's border.
  layer.OriginColumn = frame.Left + 1;
  layer.OriginRow = frame.Top + 1;
  const Types::TPoint origin = control.ClientOrigin();
  const Types::TRect client = control.GetClientRect();
  const TWideRect own =
      Offset(CellsOf(std::int64_t{origin.X} + client.Left, std::int64_t{origin.Y} + client.Top,
                     std::int64_t{origin.X} + client.Right, std::int64_t{origin.Y} + client.Bottom),
             frame.Left + 1, frame.Top + 1);
  const Types::TRect formClient = Within(
      {frame.Left + 1, frame.Top + 1, frame.Left + 1 + frame.Columns, frame.Top + 1 + frame.Rows},
      FScreen.Area());
  layer.Clip = Within(own, formClient);
  FCurrent = &layer;
}

bool TFrameComposer::EndPaint() {
  const bool recording = FCurrent != nullptr;
  FCurrent = nullptr;
  return recording;
}

void TFrameComposer::Forget(const Controls::TControl& control) {
  const auto layer = FLayers.find(&control);
  if (layer != FLayers.end()) {
    if (FCurrent == &layer->second)
      FCurrent = nullptr;
    FLayers.erase(layer);
  }
  std::erase_if(FFrames, [&](const TFrame& f) {
    return static_cast<const Controls::TControl*>(f.Form) == &control;
  });
  if (static_cast<const Controls::TControl*>(FActive) == &control)
    FActive = nullptr;
}

void TFrameComposer::FillRect(const Types::TRect& rect, Graphics::TColor color) {
  if (FCurrent == nullptr)
    return;
  const Types::TRect cells = Within(Offset(CellsOf(rect.Left, rect.Top, rect.Right, rect.Bottom),
                                           FCurrent->OriginColumn, FCurrent->OriginRow),
                                    FCurrent->Clip);
  const TCell fill{U' ', -1, 0, FillBackground(color)};
  for (int row = cells.Top; row < cells.Bottom; ++row) {
    for (int column = cells.Left; column < cells.Right; ++column) {
      FCurrent->Cells.push_back({column, row, fill, true});
    }
  }
}

void TFrameComposer::TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) {
  if (FCurrent == nullptr)
    return;
  // Each character is a cell wide and a cell high in the terminal's measure.
  const std::int64_t row = CellOfCharacter(y, CellHeightPx) + FCurrent->OriginRow;
  std::int64_t column = CellOfCharacter(x, CellWidthPx) + FCurrent->OriginColumn;
  if (row < FCurrent->Clip.Top || row >= FCurrent->Clip.Bottom)
    return;
  for (unsigned char c : text) {
    if (column >= FCurrent->Clip.Right)
      break;
    if (Contains(FCurrent->Clip, column, row)) {
      FCurrent->Cells.push_back({static_cast<int>(column), static_cast<int>(row),
                                 TextCell(c, CellColor(font.Color), font.Style.Bits()), false});
    }
    ++column;
  }
}

Types::TSize TFrameComposer::TextExtent(std::string_view text, const Graphics::TFontData&) {
  return {
      static_cast<int>(std::min<std::size_t>(text.size(), INT32_MAX / CellWidthPx)) * CellWidthPx,
      CellHeightPx};
}

// A picture fills the cells its rectangle covers, two of its pixels to a cell. One larger than
// the screen is not drawn: its cells would cost more than the screen has.
void TFrameComposer::StretchDraw(const Types::TRect& rect, const Graphics::TBitmap& picture) {
  if (FCurrent == nullptr)
    return;
  const TWideRect cells = Offset(CellsOf(rect.Left, rect.Top, rect.Right, rect.Bottom),
                                 FCurrent->OriginColumn, FCurrent->OriginRow);
  const std::int64_t columns = cells.Right - cells.Left;
  const std::int64_t rows = cells.Bottom - cells.Top;
  const std::int64_t room =
      std::int64_t{FScreen.TerminalColumns()} * std::max(FScreen.TerminalRows(), 1);
  if (columns <= 0 || rows <= 0 || columns * rows > room)
    return;
  const std::vector<TCell> drawn =
      HalfBlockCells(picture, static_cast<int>(columns), static_cast<int>(rows), FColors, FUtf8);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const std::int64_t column = cells.Left + static_cast<std::int64_t>(i) % columns;
    const std::int64_t row = cells.Top + static_cast<std::int64_t>(i) / columns;
    if (Contains(FCurrent->Clip, column, row))
      FCurrent->Cells.push_back({static_cast<int>(column), static_cast<int>(row), drawn[i], true});
  }
}

// The active form is drawn last, over the others.
std::vector<const TFrameComposer::TFrame*> TFrameComposer::FramesInOrder() const {
  std::vector<const TFrame*> order;
  const TFrame* active = nullptr;
  for (const TFrame& frame : FFrames) {
    if (!frame.Form->Showing())
      continue;
    if (frame.Form == FActive) {
      active = &frame;
    } else {
      order.push_back(&frame);
    }
  }
  if (active != nullptr)
    order.push_back(active);
  return order;
}

const TFrameComposer::TFrame* TFrameComposer::ShownFrame(const Controls::TWinControl* form) const {
  for (const TFrame* frame : FramesInOrder()) {
    if (frame->Form == form)
      return frame;
  }
  return nullptr;
}

const TFrameComposer::TFrame* TFrameComposer::FrameAt(std::int64_t column, std::int64_t row) const {
  const std::vector<const TFrame*> order = FramesInOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (Contains((*it)->Outer(), column, row))
      return *it;
  }
  return nullptr;
}

void TFrameComposer::Compose() {
  FScreen.Blank();
  FExtent = {};
  for (const TFrame* frame : FramesInOrder()) ComposeFrame(*frame);
}

// A frame: a border around the form's client area, the caption on its top edge (in bold, the
// edge doubled, on the form that has the keys), then the form's drawing and its controls' in
// the order they stand on it.
void TFrameComposer::ComposeFrame(const TFrame& frame) {
  const Types::TRect screen = FScreen.Area();
  const TWideRect outer = frame.Outer();
  const Types::TRect shown = Within(outer, screen);
  if (shown.Right == shown.Left || shown.Bottom == shown.Top)
    return;
  FExtent.cx = std::max(FExtent.cx, shown.Right);
  FExtent.cy = std::max(FExtent.cy, shown.Bottom);
  const bool active = frame.Form == FActive;
  for (int row = shown.Top; row < shown.Bottom; ++row) {
    const bool edgeRow = row == outer.Top || row == outer.Bottom - 1;
    for (int column = shown.Left; column < shown.Right; ++column) {
      const bool edgeColumn = column == outer.Left || column == outer.Right - 1;
      if (edgeRow) {
        FScreen.At(column, row) = TCell{edgeColumn ? U'+' : (active ? U'=' : U'-')};
      } else if (edgeColumn) {
        FScreen.At(column, row) = TCell{U'|'};
      } else {
        FScreen.At(column, row) = TCell{};
      }
    }
  }
  ComposeTitle(frame, active);
  const Types::TRect client =
      Within({outer.Left + 1, outer.Top + 1, outer.Right - 1, outer.Bottom - 1}, screen);
  // The terminal's own colours stand for the window's face and its text while every text of
  // the form is in them. Once one has a colour of its own, the form is drawn in its real
  // colours, so that what is drawn has the form's contrast: a black label on a dark terminal
  // shows, on the form's face. A terminal without colour keeps its own.
  bool ownColours = false;
  if (FColors != TTerminalColors::None)
    frame.Form->ForEachControl([&](Controls::TControl& control) {
      const auto layer = FLayers.find(&control);
      if (ownColours || !control.Showing() || layer == FLayers.end())
        return;
      ownColours =
          std::any_of(layer->second.Cells.begin(), layer->second.Cells.end(),
                      [](const TPlacedCell& c) { return !c.OwnBackground && c.Cell.Color >= 0; });
    });
  const std::int32_t face = RealColor(Graphics::clBtnFace);
  const std::int32_t text = RealColor(Graphics::clWindowText);
  auto draw = [&](const Controls::TControl& control) {
    const auto layer = FLayers.find(&control);
    if (layer == FLayers.end())
      return;
    for (const TPlacedCell& placed : layer->second.Cells) {
      if (!Contains(client, placed.Column, placed.Row))
        continue;
      TCell& cell = FScreen.At(placed.Column, placed.Row);
      const std::int32_t under = cell.Background;
      cell = placed.Cell;
      if (!placed.OwnBackground)
        cell.Background = under;
      if (ownColours) {
        if (cell.Background < 0)
          cell.Background = face;
        if (!placed.OwnBackground && cell.Color < 0)
          cell.Color = text;
      }
    }
  };
  draw(*frame.Form);
  // A control out of sight keeps its last drawing for when it comes back, but shows none.
  frame.Form->ForEachControl([&](Controls::TControl& control) {
    if (control.Showing())
      draw(control);
  });
}

// The caption on the frame's top edge, a blank on either side, as much as the edge has room for.
void TFrameComposer::ComposeTitle(const TFrame& frame, bool active) {
  const Types::TRect screen = FScreen.Area();
  const TWideRect outer = frame.Outer();
  if (frame.Caption.empty() || frame.Columns < 3 || outer.Top < screen.Top ||
      outer.Top >= screen.Bottom)
    return;
  const std::size_t room =
      static_cast<std::size_t>(std::min<std::int64_t>(frame.Columns - 3, 4096));
  const std::string title = " " + frame.Caption.substr(0, room) + " ";
  const std::uint8_t style =
      active ? Graphics::TFontStyles{Graphics::TFontStyle::fsBold}.Bits() : 0;
  for (std::size_t i = 0; i < title.size(); ++i) {
    const std::int64_t column = outer.Left + 1 + static_cast<std::int64_t>(i);
    if (Contains(screen, column, outer.Top)) {
      FScreen.At(static_cast<int>(column), static_cast<int>(outer.Top)) =
          TextCell(static_cast<unsigned char>(title[i]), -1, style);
    }
  }
}

}  // namespace Backends
