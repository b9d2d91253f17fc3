#include "backends/TerminalComposer.hpp"

#include <algorithm>
#include <span>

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

// The frame's cells, border and title included, as far as they are on the screen.
void TFrameComposer::InvalidateFrame(const TFrame& frame) {
  FScreen.Invalidate(Within(frame.Outer(), FScreen.Area()));
}

TFrameComposer::TFrame& TFrameComposer::FrameOf(const Controls::TWinControl& form) {
  auto found = std::find_if(FFrames.begin(), FFrames.end(),
                            [&](const TFrame& f) { return f.Form == &form; });
  if (found == FFrames.end()) {
    FFrames.push_back(TFrame{&form, {}});
    found = FFrames.end() - 1;
  }
  TFrame& frame = *found;
  const Types::TPoint place = form.ScreenPlace();
  const std::string_view caption = form.GetText().View();
  const std::int64_t left = CellFloor(place.X, CellWidthPx);
  const std::int64_t top = CellFloor(place.Y, CellHeightPx);
  const std::int64_t columns = std::max<std::int64_t>(CellCeil(form.Width(), CellWidthPx), 0);
  const std::int64_t rows = std::max<std::int64_t>(CellCeil(form.Height(), CellHeightPx), 0);
  if (caption != frame.Caption || left != frame.Left || top != frame.Top ||
      columns != frame.Columns || rows != frame.Rows) {
    // Where the frame stood and where it stands now are both to be laid again.
    InvalidateFrame(frame);
    frame.Caption.assign(caption);
    frame.Left = left;
    frame.Top = top;
    frame.Columns = columns;
    frame.Rows = rows;
    InvalidateFrame(frame);
  }
  return frame;
}

void TFrameComposer::BeginPaint(const Controls::TControl& control) {
  FCurrent = nullptr;
  const Controls::TWinControl* form = Controls::TopLevelWindow(control);
  if (form == nullptr)
    return;
  const TFrame& frame = FrameOf(*form);
  const auto [place, added] = FLayers.try_emplace(&control);
  TLayer& layer = place->second;
  if (added) {
    layer.Control = &control;
    FLayerList.push_back(&layer);
  }
  layer.Form = form;
  FCurrentBefore = layer.Clip;
  // The last drawing goes at the paint's first drawing, unless the paint keeps part of it.
  FCurrentFresh = false;
  FCurrentPart.reset();
  // Form pixels become screen cells past the frame's border.
  layer.OriginColumn = frame.Left + 1;
  layer.OriginRow = frame.Top + 1;
  const Types::TRect shown = control.ShownRect();
  const TWideRect own = Offset(CellsOf(shown.Left, shown.Top, shown.Right, shown.Bottom),
                               frame.Left + 1, frame.Top + 1);
  const Types::TRect formClient = Within(
      {frame.Left + 1, frame.Top + 1, frame.Left + 1 + frame.Columns, frame.Top + 1 + frame.Rows},
      FScreen.Area());
  layer.Clip = Within(own, formClient);
  FCurrent = &layer;
}

// What the control covered before and covers now may both show something else.
bool TFrameComposer::EndPaint() {
  const bool recording = FCurrent != nullptr;
  if (recording) {
    Drawing();  // a paint that drew nothing leaves nothing
    FCurrent->TextInColour =
        std::any_of(FCurrent->Cells.begin(), FCurrent->Cells.end(),
                    [](const TPlacedCell& c) { return !c.OwnBackground && c.Cell.Color >= 0; });
    if (FCurrentPart) {
      FScreen.Invalidate(*FCurrentPart);
    } else {
      FScreen.Invalidate(FCurrentBefore);
      FScreen.Invalidate(FCurrent->Clip);
    }
  }
  FCurrent = nullptr;
  return recording;
}

void TFrameComposer::SetActive(const Controls::TWinControl* form) {
  FActive = form;
  FScreen.InvalidateAll();
}

void TFrameComposer::Forget(const Controls::TControl& control) {
  const auto layer = FLayers.find(&control);
  if (layer != FLayers.end()) {
    if (FCurrent == &layer->second)
      FCurrent = nullptr;
    FScreen.Invalidate(layer->second.Clip);
    std::erase(FLayerList, &layer->second);
    FLayers.erase(layer);
  }
  std::erase_if(FFrames, [&](const TFrame& f) {
    const bool gone = static_cast<const Controls::TControl*>(f.Form) == &control;
    if (gone)
      InvalidateFrame(f);
    return gone;
  });
  if (static_cast<const Controls::TControl*>(FActive) == &control)
    FActive = nullptr;
}

std::vector<TFrameComposer::TPlacedCell>& TFrameComposer::Drawing() {
  if (!FCurrentFresh) {
    FCurrent->Cells.clear();
    FCurrentFresh = true;
  }
  return FCurrent->Cells;
}

// Only while the control stands where it stood: its cells elsewhere are then still right.
bool TFrameComposer::KeepsAllBut(const Types::TRect& rect) {
  if (FCurrent == nullptr || FCurrentFresh || FCurrent->Clip != FCurrentBefore)
    return false;
  const Types::TRect cells = Within(Offset(CellsOf(rect.Left, rect.Top, rect.Right, rect.Bottom),
                                           FCurrent->OriginColumn, FCurrent->OriginRow),
                                    FCurrent->Clip);
  std::erase_if(FCurrent->Cells,
                [&](const TPlacedCell& c) { return Contains(cells, c.Column, c.Row); });
  FCurrentFresh = true;
  FCurrentPart = cells;
  return true;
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
      Drawing().push_back({column, row, fill, true});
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
      Drawing().push_back({static_cast<int>(column), static_cast<int>(row),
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

// Text stands in its cell's row: the baseline is that row's last pixel, so that it falls in the
// row the text is drawn on.
int TFrameComposer::TextAscent(const Graphics::TFontData&) {
  return CellHeightPx - 1;
}

void TFrameComposer::Dot(int x, int y, Graphics::TColor color) {
  if (FCurrent == nullptr)
    return;
  const std::int64_t column =
      CellSpan(x, std::int64_t{x} + 1, CellWidthPx).First + FCurrent->OriginColumn;
  const std::int64_t row =
      CellSpan(y, std::int64_t{y} + 1, CellHeightPx).First + FCurrent->OriginRow;
  if (!Contains(FCurrent->Clip, column, row))
    return;
  FCurrent->Cells.push_back({static_cast<int>(column),
                             static_cast<int>(row),
                             {FUtf8 ? U'\u00B7' : U'.', CellColor(color), 0, -1},
                             false});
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
      Drawing().push_back({static_cast<int>(column), static_cast<int>(row), drawn[i], true});
  }
}

// The active form is drawn last, over the others.
template <class Visit>
void TFrameComposer::ForEachShownFrame(const Visit& visit) const {
  const TFrame* active = nullptr;
  for (const TFrame& frame : FFrames) {
    if (!frame.Form->Showing())
      continue;
    if (frame.Form == FActive) {
      active = &frame;
    } else {
      visit(frame);
    }
  }
  if (active != nullptr)
    visit(*active);
}

const TFrameComposer::TFrame* TFrameComposer::ShownFrame(const Controls::TWinControl* form) const {
  const TFrame* found = nullptr;
  ForEachShownFrame([&](const TFrame& frame) {
    if (frame.Form == form)
      found = &frame;
  });
  return found;
}

// The frontmost: the last of those visited that holds the cell.
const TFrameComposer::TFrame* TFrameComposer::FrameAt(std::int64_t column, std::int64_t row) const {
  const TFrame* found = nullptr;
  ForEachShownFrame([&](const TFrame& frame) {
    if (Contains(frame.Outer(), column, row))
      found = &frame;
  });
  return found;
}

bool TFrameComposer::Compose() {
  FScreen.Fit();
  const Types::TRect screen = FScreen.Area();
  FExtent = {};
  for (TFrame& frame : FFrames) {
    const bool shown = frame.Form->Showing();
    if (shown != frame.Shown) {
      frame.Shown = shown;
      InvalidateFrame(frame);
    }
    if (!shown)
      continue;
    const Types::TRect cells = Within(frame.Outer(), screen);
    if (cells.Right > cells.Left && cells.Bottom > cells.Top) {
      FExtent.cx = std::max(FExtent.cx, cells.Right);
      FExtent.cy = std::max(FExtent.cy, cells.Bottom);
    }
  }
  if (!FScreen.AnyInvalid())
    return false;
  ++FCompositions;
  FScreen.BlankInvalid();
  ForEachShownFrame([&](const TFrame& frame) { ComposeFrame(frame); });
  return true;
}

// The terminal's own colours stand for the window's face and its text while every text of the
// form is in them. Once one has a colour of its own, the form is drawn in its real colours, so
// that what is drawn has the form's contrast: a black label on a dark terminal shows, on the
// form's face. A terminal without colour keeps its own. The form's own drawing is its
// background, whatever the colours of the text on it; a control out of sight keeps its last
// drawing for when it comes back, but shows none.
bool TFrameComposer::InOwnColours(const TFrame& frame) const {
  if (FColors == TTerminalColors::None)
    return false;
  return std::any_of(FLayerList.begin(), FLayerList.end(), [&](const TLayer* layer) {
    return layer->TextInColour && layer->Form == frame.Form && layer->Control != frame.Form &&
           layer->Control->Showing();
  });
}

namespace {

// Whether `a` is drawn before `b` on their window, however deep they stand: a control before
// those it holds, and before those added after it on the same parent.
bool DrawnBefore(const Controls::TControl& a, const Controls::TControl& b) {
  const auto depthOf = [](const Controls::TControl* control) {
    int depth = 0;
    for (; control->Parent() != nullptr; control = control->Parent()) ++depth;
    return depth;
  };
  const Controls::TControl* x = &a;
  const Controls::TControl* y = &b;
  int xDepth = depthOf(x);
  int yDepth = depthOf(y);
  for (; xDepth > yDepth; --xDepth) {
    x = x->Parent();
    if (x == y)
      return false;  // b holds a
  }
  for (; yDepth > xDepth; --yDepth) {
    y = y->Parent();
    if (y == x)
      return true;  // a holds b
  }
  if (x == y)
    return false;
  while (x->Parent() != y->Parent()) {
    x = x->Parent();
    y = y->Parent();
  }
  if (x->Parent() == nullptr)
    return false;  // on windows of their own: no order between them
  const std::span<Controls::TControl* const> siblings = x->Parent()->Controls();
  return std::find(siblings.begin(), siblings.end(), x) <
         std::find(siblings.begin(), siblings.end(), y);
}

}  // namespace

// Only the layers whose cells meet the invalid ones are looked at further, so that a change
// to one control of a form of many costs what that control covers. They are drawn in the
// order of the form's controls, depth first: each found by its place on each parent down from
// the form, which a few places deep say at once.
void TFrameComposer::GatherShownLayers(const TFrame& frame, const Types::TRect& invalid) {
  FShownLayers.clear();
  FShownOrder.clear();
  for (const TLayer* layer : FLayerList) {
    if (layer->Form != frame.Form || !Types::Intersects(layer->Clip, invalid) ||
        !FScreen.AnyInvalidIn(layer->Clip) || !layer->Control->Showing() ||
        Controls::TopLevelWindow(*layer->Control) != frame.Form)
      continue;
    TDrawOrder order{layer, {}, 0};
    for (const Controls::TControl* c = layer->Control; c->Parent() != nullptr; c = c->Parent())
      ++order.Depth;
    std::size_t level = order.Depth;
    for (const Controls::TControl* c = layer->Control; c->Parent() != nullptr; c = c->Parent()) {
      --level;
      if (level < order.Places.size()) {
        const std::span<Controls::TControl* const> siblings = c->Parent()->Controls();
        order.Places[level] = static_cast<std::uint32_t>(
            std::find(siblings.begin(), siblings.end(), c) - siblings.begin());
      }
    }
    FShownOrder.push_back(order);
  }
  const auto before = [](const TDrawOrder& a, const TDrawOrder& b) {
    const std::size_t shallow = std::min({a.Depth, b.Depth, a.Places.size()});
    for (std::size_t level = 0; level < shallow; ++level) {
      if (a.Places[level] != b.Places[level])
        return a.Places[level] < b.Places[level];
    }
    if (shallow == a.Places.size() && std::min(a.Depth, b.Depth) > shallow)
      return DrawnBefore(*a.Layer->Control, *b.Layer->Control);
    return a.Depth < b.Depth;  // what holds a control is drawn before it
  };
  std::sort(FShownOrder.begin(), FShownOrder.end(), before);
  for (const TDrawOrder& order : FShownOrder) FShownLayers.push_back(order.Layer);
}

// A frame: a border around the form's client area, the caption on its top edge (in bold, the
// edge doubled, on the form that has the keys), then the form's drawing and its controls' in
// the order they stand on it.
void TFrameComposer::ComposeFrame(const TFrame& frame) {
  const Types::TRect screen = FScreen.Area();
  const TWideRect outer = frame.Outer();
  const Types::TRect shown = Within(outer, screen);
  Types::TRect invalid = FScreen.InvalidBounds();
  if (!Types::Intersects(shown, invalid))
    return;
  // A form that turns to its real colours or back is drawn anew in them, not only where it
  // changed.
  const bool ownColours = InOwnColours(frame);
  if (ownColours != FInOwnColours.contains(frame.Form)) {
    if (ownColours) {
      FInOwnColours.insert(frame.Form);
    } else {
      FInOwnColours.erase(frame.Form);
    }
    FScreen.Invalidate(shown);
    invalid = FScreen.InvalidBounds();
  }
  GatherShownLayers(frame, invalid);
  ++FFrameCompositions;
  const bool active = frame.Form == FActive;
  for (int row = std::max(shown.Top, invalid.Top); row < std::min(shown.Bottom, invalid.Bottom);
       ++row) {
    const bool edgeRow = row == outer.Top || row == outer.Bottom - 1;
    const TCellScreen::TSpan span = FScreen.InvalidSpan(row);
    for (int column = std::max(shown.Left, span.Left); column < std::min(shown.Right, span.Right);
         ++column) {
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
  const std::int32_t face = RealColor(Graphics::clBtnFace);
  const std::int32_t text = RealColor(Graphics::clWindowText);
  for (const TLayer* layer : FShownLayers) {
    for (const TPlacedCell& placed : layer->Cells) {
      if (!Contains(client, placed.Column, placed.Row) ||
          !FScreen.IsInvalid(placed.Column, placed.Row))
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
  }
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
  // A blank, the caption, a blank.
  const std::size_t length = std::min(frame.Caption.size(), room) + 2;
  const std::uint8_t style =
      active ? Graphics::TFontStyles{Graphics::TFontStyle::fsBold}.Bits() : 0;
  for (std::size_t i = 0; i < length; ++i) {
    const std::int64_t column = outer.Left + 1 + static_cast<std::int64_t>(i);
    if (Contains(screen, column, outer.Top) &&
        FScreen.IsInvalid(static_cast<int>(column), static_cast<int>(outer.Top))) {
      const char c = i == 0 || i == length - 1 ? ' ' : frame.Caption[i - 1];
      FScreen.At(static_cast<int>(column), static_cast<int>(outer.Top)) =
          TextCell(static_cast<unsigned char>(c), -1, style);
    }
  }
}

}  // namespace Backends
