#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/InputListener.hpp"
#include "backends/TerminalCapabilities.hpp"
#include "backends/TerminalSession.hpp"
#include "backends/TerminalText.hpp"
#include "core/FileDescriptor_posix.hpp"
#include "vcl/Backends.hpp"
#include "vcl/SysUtils.hpp"

namespace Backends {

namespace {

constexpr std::string_view AttributesOff = "\x1b[0m";
constexpr char32_t Unshown = 0;              // a glyph no cell holds: forces the cell to be written
constexpr int ShortGap = 4;                  // unchanged cells written over rather than jumped
constexpr std::size_t LongestSequence = 32;  // what is kept of a key sequence cut by a read

// Cells that a span of form pixels touches, partly covered ones included. Wide arithmetic: a
// form or a control may lie anywhere, the terminal's cells are what is drawn.
std::int64_t CellFloor(std::int64_t px, int size) {
  return px >= 0 ? px / size : -((-px + size - 1) / size);
}
std::int64_t CellCeil(std::int64_t px, int size) {
  return -CellFloor(-px, size);
}

// A rectangle of cells in wide numbers, before it is cut to the screen.
struct TWideRect {
  std::int64_t Left, Top, Right, Bottom;
};

TWideRect CellsOf(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  return {CellFloor(left, CellWidthPx), CellFloor(top, CellHeightPx), CellCeil(right, CellWidthPx),
          CellCeil(bottom, CellHeightPx)};
}

TWideRect Offset(const TWideRect& r, std::int64_t columns, std::int64_t rows) {
  return {r.Left + columns, r.Top + rows, r.Right + columns, r.Bottom + rows};
}

// The part of `r` inside `limit`; empty rectangles keep Right >= Left and Bottom >= Top.
Types::TRect Within(const TWideRect& r, const Types::TRect& limit) {
  const std::int64_t left = std::clamp<std::int64_t>(r.Left, limit.Left, limit.Right);
  const std::int64_t top = std::clamp<std::int64_t>(r.Top, limit.Top, limit.Bottom);
  const std::int64_t right = std::clamp<std::int64_t>(r.Right, left, limit.Right);
  const std::int64_t bottom = std::clamp<std::int64_t>(r.Bottom, top, limit.Bottom);
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
          static_cast<int>(bottom)};
}

bool Contains(const Types::TRect& r, std::int64_t column, std::int64_t row) {
  return column >= r.Left && column < r.Right && row >= r.Top && row < r.Bottom;
}

// The background a fill leaves: the colours of a window's face are the terminal's own.
std::int32_t FillBackground(Graphics::TColor color) {
  if (color == Graphics::clBtnFace || color == Graphics::clWindow)
    return -1;
  return CellColor(color);
}

// The keys held with a key, from the modifier number a terminal appends to its sequence.
EventLoop::TShiftState ShiftOfModifier(int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  EventLoop::TShiftState shift = 0;
  if (bits & 1)
    shift |= EventLoop::ssShift;
  if (bits & 2)
    shift |= EventLoop::ssAlt;
  if (bits & 4)
    shift |= EventLoop::ssCtrl;
  return shift;
}

// The numbers of a sequence's parameters, "1;5" as {1, 5}; what is no number counts as 0.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> numbers{0};
  for (char c : params) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// The keys that sequences name: by the letter that ends them (ESC [ A, ESC O A), or by the
// number before a closing `~` (ESC [ 3 ~).
struct TKeyCode {
  int Code;
  EventLoop::TKey Key;
};
constexpr TKeyCode FinalKeys[] = {{'A', EventLoop::vkUp},    {'B', EventLoop::vkDown},
                                  {'C', EventLoop::vkRight}, {'D', EventLoop::vkLeft},
                                  {'H', EventLoop::vkHome},  {'F', EventLoop::vkEnd}};
constexpr TKeyCode NumberKeys[] = {{1, EventLoop::vkHome},   {7, EventLoop::vkHome},
                                   {2, EventLoop::vkInsert}, {3, EventLoop::vkDelete},
                                   {4, EventLoop::vkEnd},    {8, EventLoop::vkEnd},
                                   {5, EventLoop::vkPageUp}, {6, EventLoop::vkPageDown}};

EventLoop::TKey KeyOf(std::span<const TKeyCode> keys, int code) {
  for (const TKeyCode& key : keys) {
    if (key.Code == code)
      return key.Key;
  }
  return EventLoop::vkNone;
}

// The capabilities of the terminal that TERM names, which must at least place its cursor.
TTerminalCapabilities AddressableTerminal() {
  TTerminalCapabilities caps = ReadTerminalCapabilities();
  if (!caps.Addressable()) {
    const char* term = std::getenv("TERM");
    throw System::EInvalidOperation("the terminal (TERM=" + std::string(term ? term : "") +
                                    ") cannot move its cursor, which drawing the forms needs");
  }
  return caps;
}

}  // namespace

// The frames of the shown forms, their controls' cells and what the terminal holds, and the
// reading of keys and of the mouse.
class TTerminalBackend::TScreen final : public Graphics::TSurface, public TInputListener::TReader {
 public:
  TScreen(TTerminalBackend& backend, int inputFd, int outputFd);

  Graphics::TSurface& BeginPaint(const Controls::TControl& control);
  void EndPaint();
  void Forget(const Controls::TControl& control);
  void SetStatus(std::string text);
  void SetActive(const Controls::TWinControl* form);
  const TCell& CellAt(int column, int row) const;
  std::string RowText(int row) const;

  void FillRect(const Types::TRect& rect, Graphics::TColor color) override;
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;
  void StretchDraw(const Types::TRect& rect, const Graphics::TBitmap& picture) override;
  void Input(std::string_view bytes) override;
  void Resized() override;
  void Stopping() override { FSession.GiveBack(); }
  // Taken again, in the mode the shell gave back, and drawn afresh.
  void Continued() override {
    FSession.Take();
    Resized();
  }

  struct TPlacedCell {
    int Column;  // of the screen
    int Row;
    TCell Cell;
    bool OwnBackground;  // false for text, which shows the background drawn under it
  };
  // One control's latest drawing, kept so that any part of the screen can be composed again;
  // only its cells on the screen are kept.
  struct TLayer {
    Types::TRect Clip;  // the control's cells on the screen
    // The screen cell of the form's client cell (0, 0), which form pixels are counted from.
    std::int64_t OriginColumn = 0;
    std::int64_t OriginRow = 0;
    std::vector<TPlacedCell> Cells;
  };
  // A form's frame: its place and size in cells, the border around its client area.
  struct TFrame {
    const Controls::TWinControl* Form;
    std::string Caption;
    std::int64_t Left = 0;  // the border's top left cell
    std::int64_t Top = 0;
    std::int64_t Columns = 0;  // the client area's
    std::int64_t Rows = 0;
    TWideRect Outer() const { return {Left, Top, Left + Columns + 2, Top + Rows + 2}; }
  };
  Types::TRect ScreenRect() const {
    return {0, 0, FTerminalColumns, std::max(FTerminalRows - 1, 0)};
  }
  TFrame& FrameOf(const Controls::TWinControl& form);
  std::vector<const TFrame*> FramesInOrder() const;
  void Compose();
  void ComposeFrame(const TFrame& frame);
  void Flush();
  void ReadTerminalSize();
  std::size_t ReadOne(std::string_view bytes);
  void ReadSequence(std::string_view params, char final);
  void ReadMouse(std::string_view params, bool released);

  TTerminalBackend& FBackend;
  TTerminalCapabilities FCaps;
  TInputListener FListener;
  int FOutputFd;
  TTerminalSession FSession;
  TTerminalColors FColors;
  bool FUtf8;
  int FTerminalColumns = 80;
  int FTerminalRows = 24;
  std::vector<TFrame> FFrames;  // in the order the forms first drew
  const Controls::TWinControl* FActive = nullptr;
  std::unordered_map<const Controls::TControl*, TLayer> FLayers;
  TLayer* FCurrent = nullptr;
  std::vector<TCell> FCells;  // the screen above the status line, row by row
  std::vector<TCell> FShown;  // what the terminal holds; empty when it must be drawn afresh
  Types::TSize FExtent;       // the cells that frames cover, from the top left
  std::string FStatus;
  bool FStatusShown = false;
  std::string FPending;                               // the start of a sequence that a read cut off
  const Controls::TWinControl* FMouseForm = nullptr;  // the form a held button went down on
};

TTerminalBackend::TScreen::TScreen(TTerminalBackend& backend, int inputFd, int outputFd)
    : FBackend(backend),
      FCaps(AddressableTerminal()),
      FListener(inputFd, outputFd, *this),
      FOutputFd(outputFd),
      FSession(outputFd, FCaps),
      FColors(FCaps.Colors),
      FUtf8(LocaleIsUtf8()) {
  ReadTerminalSize();
}

void TTerminalBackend::TScreen::ReadTerminalSize() {
  winsize size{};
  if (ioctl(FOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    FTerminalColumns = size.ws_col;
    FTerminalRows = size.ws_row;
  }
}

TTerminalBackend::TScreen::TFrame& TTerminalBackend::TScreen::FrameOf(
    const Controls::TWinControl& form) {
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

Graphics::TSurface& TTerminalBackend::TScreen::BeginPaint(const Controls::TControl& control) {
  FCurrent = nullptr;
  const Controls::TWinControl* form = Controls::TopLevelWindow(control);
  if (form == nullptr)
    return *this;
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
      ScreenRect());
  layer.Clip = Within(own, formClient);
  FCurrent = &layer;
  return *this;
}

void TTerminalBackend::TScreen::EndPaint() {
  if (FCurrent == nullptr)
    return;
  FCurrent = nullptr;
  Compose();
  Flush();
}

void TTerminalBackend::TScreen::Forget(const Controls::TControl& control) {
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
  if (static_cast<const Controls::TControl*>(FMouseForm) == &control)
    FMouseForm = nullptr;
}

void TTerminalBackend::TScreen::SetActive(const Controls::TWinControl* form) {
  FActive = form;
  Compose();
  Flush();
}

void TTerminalBackend::TScreen::FillRect(const Types::TRect& rect, Graphics::TColor color) {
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

void TTerminalBackend::TScreen::TextOut(int x, int y, std::string_view text,
                                        const Graphics::TFontData& font) {
  if (FCurrent == nullptr)
    return;
  const std::int64_t row = CellFloor(y, CellHeightPx) + FCurrent->OriginRow;
  std::int64_t column = CellFloor(x, CellWidthPx) + FCurrent->OriginColumn;
  if (row < FCurrent->Clip.Top || row >= FCurrent->Clip.Bottom)
    return;
  for (unsigned char c : text) {
    if (column >= FCurrent->Clip.Right)
      break;
    if (Contains(FCurrent->Clip, column, row)) {
      FCurrent->Cells.push_back(
          {static_cast<int>(column), static_cast<int>(row),
           TCell{SysUtils::TextGlyph(c), CellColor(font.Color), font.Style.Bits()}, false});
    }
    ++column;
  }
}

Types::TSize TTerminalBackend::TScreen::TextExtent(std::string_view text,
                                                   const Graphics::TFontData&) {
  return {
      static_cast<int>(std::min<std::size_t>(text.size(), INT32_MAX / CellWidthPx)) * CellWidthPx,
      CellHeightPx};
}

// A picture fills the cells its rectangle covers, two of its pixels to a cell. One larger than
// the screen is not drawn: its cells would cost more than the screen has.
void TTerminalBackend::TScreen::StretchDraw(const Types::TRect& rect,
                                            const Graphics::TBitmap& picture) {
  if (FCurrent == nullptr)
    return;
  const TWideRect cells = Offset(CellsOf(rect.Left, rect.Top, rect.Right, rect.Bottom),
                                 FCurrent->OriginColumn, FCurrent->OriginRow);
  const std::int64_t columns = cells.Right - cells.Left;
  const std::int64_t rows = cells.Bottom - cells.Top;
  const std::int64_t room = std::int64_t{FTerminalColumns} * std::max(FTerminalRows, 1);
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
std::vector<const TTerminalBackend::TScreen::TFrame*> TTerminalBackend::TScreen::FramesInOrder()
    const {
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

void TTerminalBackend::TScreen::Compose() {
  const Types::TRect screen = ScreenRect();
  FCells.assign(static_cast<std::size_t>(screen.Right) * static_cast<std::size_t>(screen.Bottom),
                TCell{});
  FExtent = {};
  for (const TFrame* frame : FramesInOrder()) ComposeFrame(*frame);
}

// A frame: a border around the form's client area, the caption on its top edge (in bold, the
// edge doubled, on the form that has the keys), then the form's drawing and its controls' in
// the order they stand on it.
void TTerminalBackend::TScreen::ComposeFrame(const TFrame& frame) {
  const Types::TRect screen = ScreenRect();
  const int width = screen.Right;
  auto at = [&](int column, int row) -> TCell& {
    return FCells[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(column)];
  };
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
        at(column, row) = TCell{edgeColumn ? U'+' : (active ? U'=' : U'-')};
      } else if (edgeColumn) {
        at(column, row) = TCell{U'|'};
      } else {
        at(column, row) = TCell{};
      }
    }
  }
  if (!frame.Caption.empty() && frame.Columns >= 3 && outer.Top >= screen.Top &&
      outer.Top < screen.Bottom) {
    const std::size_t room =
        static_cast<std::size_t>(std::min<std::int64_t>(frame.Columns - 3, 4096));
    const std::string title = " " + frame.Caption.substr(0, room) + " ";
    const std::uint8_t style =
        active ? Graphics::TFontStyles{Graphics::TFontStyle::fsBold}.Bits() : 0;
    for (std::size_t i = 0; i < title.size(); ++i) {
      const std::int64_t column = outer.Left + 1 + static_cast<std::int64_t>(i);
      if (Contains(screen, column, outer.Top)) {
        at(static_cast<int>(column), static_cast<int>(outer.Top)) =
            TCell{SysUtils::TextGlyph(static_cast<unsigned char>(title[i])), -1, style};
      }
    }
  }
  const Types::TRect client =
      Within({outer.Left + 1, outer.Top + 1, outer.Right - 1, outer.Bottom - 1}, screen);
  auto draw = [&](const Controls::TControl& control) {
    const auto layer = FLayers.find(&control);
    if (layer == FLayers.end())
      return;
    for (const TPlacedCell& placed : layer->second.Cells) {
      if (!Contains(client, placed.Column, placed.Row))
        continue;
      TCell& cell = at(placed.Column, placed.Row);
      const std::int32_t under = cell.Background;
      cell = placed.Cell;
      if (!placed.OwnBackground)
        cell.Background = under;
    }
  };
  draw(*frame.Form);
  // A control out of sight keeps its last drawing for when it comes back, but shows none.
  frame.Form->ForEachControl([&](Controls::TControl& control) {
    if (control.Showing())
      draw(control);
  });
}

// Writes the cells that differ from what the terminal holds, and the status line on the last
// row when it changed, in one write.
void TTerminalBackend::TScreen::Flush() {
  std::string out;
  const Types::TRect screen = ScreenRect();
  const int width = screen.Right;
  const int height = FCells.empty() ? 0 : screen.Bottom;  // nothing composed yet: nothing shown
  if (FShown.size() != FCells.size()) {
    if (FCaps.Attributes)
      out += AttributesOff;
    out += FCaps.Clear;
    FShown.assign(FCells.size(), TCell{Unshown});
    FStatusShown = false;
  }
  // Whether a cell at most ShortGap further along the row has still to be written.
  auto ChangeWithin = [&](std::size_t index, int column, int rowWidth) {
    for (int step = 1; step <= ShortGap && column + step < rowWidth; ++step) {
      if (FCells[index + static_cast<std::size_t>(step)] !=
          FShown[index + static_cast<std::size_t>(step)])
        return true;
    }
    return false;
  };
  std::string current;  // the attributes in force, as their SGR sequence
  int cursorColumn = -1;
  int cursorRow = -1;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const auto index = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(column);
      const TCell& cell = FCells[index];
      // A short run of unchanged cells is cheaper written again than jumped over.
      if (cell == FShown[index] &&
          !(row == cursorRow && column == cursorColumn && ChangeWithin(index, column, width)))
        continue;
      if (column != cursorColumn || row != cursorRow)
        out += FCaps.MoveTo(column, row);
      std::string wanted;
      if (FCaps.Attributes) {
        wanted = Attributes(cell, FColors, FCaps.Styles);
        // Without colour, a filled cell (what is chosen, a mark) shows in reverse.
        if (FColors == TTerminalColors::None && cell.Background >= 0 && FCaps.Reverse)
          wanted.insert(wanted.size() - 1, ";7");
      }
      if (wanted != current) {
        out += wanted;
        current = std::move(wanted);
      }
      if (cell.Glyph < 0x80 || FUtf8) {
        AppendUtf8(out, cell.Glyph);
      } else {
        out += '?';
      }
      FShown[index] = cell;
      cursorColumn = column + 1;
      cursorRow = row;
    }
  }
  if (!FStatusShown && FTerminalRows > 0) {
    out += FCaps.MoveTo(0, FTerminalRows - 1);
    if (!current.empty())
      out += AttributesOff;
    // The status may carry what a file said: each byte as a cell would show it.
    const std::size_t shown =
        std::min<std::size_t>(FStatus.size(), static_cast<std::size_t>(FTerminalColumns - 1));
    for (std::size_t i = 0; i < shown; ++i) {
      const char32_t glyph = SysUtils::TextGlyph(static_cast<unsigned char>(FStatus[i]));
      if (glyph < 0x80 || FUtf8) {
        AppendUtf8(out, glyph);
      } else {
        out += '?';
      }
    }
    // The rest of the line is cleared, in spaces where the terminal has no way of its own.
    if (!FCaps.ClearLine.empty()) {
      out += FCaps.ClearLine;
    } else if (FTerminalColumns - 1 > static_cast<int>(shown)) {
      out.append(static_cast<std::size_t>(FTerminalColumns - 1) - shown, ' ');
    }
    FStatusShown = true;
    current.clear();
  }
  if (!current.empty())
    out += AttributesOff;
  // A terminal that has gone leaves no one to draw for: the run ends.
  if (!Platform::WriteAll(FOutputFd, out))
    FListener.WriteFailed(errno);
}

void TTerminalBackend::TScreen::SetStatus(std::string text) {
  FStatus = std::move(text);
  FStatusShown = false;
  Flush();
}

// A new size: everything is written afresh, after the forms have drawn again.
void TTerminalBackend::TScreen::Resized() {
  ReadTerminalSize();
  FShown.clear();
  Compose();
  Flush();
}

void TTerminalBackend::TScreen::Input(std::string_view bytes) {
  FPending.append(bytes);
  std::size_t used = 0;
  while (used < FPending.size()) {
    const std::size_t one = ReadOne(std::string_view(FPending).substr(used));
    if (one == 0)
      break;  // a sequence that the next read completes
    used += one;
  }
  FPending.erase(0, used);
}

// Reads one key, key sequence or mouse report from the start of `bytes`; returns the bytes it
// took, 0 when the sequence is not complete yet. A sequence with no meaning here is skipped whole
// so that its letters are not taken for keys.
std::size_t TTerminalBackend::TScreen::ReadOne(std::string_view bytes) {
  Controls::TEventSink& sink = FBackend.Sink();
  if (bytes[0] != '\x1b' || bytes.size() == 1) {
    FListener.Key(bytes[0], sink);
    return 1;
  }
  const char introducer = bytes[1];
  if (introducer == '[') {
    for (std::size_t end = 2; end < bytes.size(); ++end) {
      const char c = bytes[end];
      if (c >= 0x40 && c <= 0x7E) {
        ReadSequence(bytes.substr(2, end - 2), c);
        return end + 1;
      }
    }
    return bytes.size() > LongestSequence ? bytes.size() : 0;
  }
  if (introducer == 'O') {
    if (bytes.size() < 3)
      return 0;
    const EventLoop::TKey key = KeyOf(FinalKeys, bytes[2]);
    if (key != EventLoop::vkNone)
      sink.KeyDown(key, 0);
    return 3;
  }
  FListener.Key('\x1b', sink);
  FListener.Key(introducer, sink);
  return 2;
}

void TTerminalBackend::TScreen::ReadSequence(std::string_view params, char final) {
  Controls::TEventSink& sink = FBackend.Sink();
  if (!params.empty() && params[0] == '<' && (final == 'M' || final == 'm')) {
    ReadMouse(params.substr(1), final == 'm');
    return;
  }
  const std::vector<int> numbers = Numbers(params);
  const EventLoop::TShiftState shift = ShiftOfModifier(numbers.size() > 1 ? numbers[1] : 0);
  if (final == 'Z') {
    sink.KeyDown(EventLoop::vkTab, EventLoop::ssShift);
    return;
  }
  const EventLoop::TKey key =
      final == '~' ? KeyOf(NumberKeys, numbers[0]) : KeyOf(FinalKeys, final);
  if (key != EventLoop::vkNone)
    sink.KeyDown(key, shift);
}

// An SGR mouse report: the button and what is held with it, then the cell, counted from 1. The
// form under the cell hears it, in pixels of its client area, at the middle of the cell; while a
// button is held, the form it went down on hears every move and the release.
void TTerminalBackend::TScreen::ReadMouse(std::string_view params, bool released) {
  const std::vector<int> numbers = Numbers(params);
  if (numbers.size() != 3)
    return;
  const int code = numbers[0];
  const int column = numbers[1] - 1;
  const int row = numbers[2] - 1;
  EventLoop::TMouseEvent event;
  event.Shift = static_cast<EventLoop::TShiftState>(((code & 4) ? EventLoop::ssShift : 0) |
                                                    ((code & 8) ? EventLoop::ssAlt : 0) |
                                                    ((code & 16) ? EventLoop::ssCtrl : 0));
  if (code & 64) {
    event.Action =
        (code & 1) ? EventLoop::TMouseAction::WheelDown : EventLoop::TMouseAction::WheelUp;
  } else if (released) {
    event.Action = EventLoop::TMouseAction::Up;
  } else {
    event.Action = (code & 32) ? EventLoop::TMouseAction::Move : EventLoop::TMouseAction::Down;
  }
  constexpr EventLoop::TMouseButton Buttons[] = {
      EventLoop::TMouseButton::mbLeft, EventLoop::TMouseButton::mbMiddle,
      EventLoop::TMouseButton::mbRight, EventLoop::TMouseButton::mbLeft};
  event.Button = Buttons[code & 3];

  const TFrame* target = nullptr;
  const std::vector<const TFrame*> order = FramesInOrder();
  if (FMouseForm != nullptr) {
    for (const TFrame* frame : order) {
      if (frame->Form == FMouseForm)
        target = frame;
    }
  }
  if (target == nullptr) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const TWideRect outer = (*it)->Outer();
      if (column >= outer.Left && column < outer.Right && row >= outer.Top && row < outer.Bottom) {
        target = *it;
        break;
      }
    }
  }
  if (target == nullptr)
    return;
  const std::int64_t x = (column - (target->Left + 1)) * CellWidthPx + CellWidthPx / 2;
  const std::int64_t y = (row - (target->Top + 1)) * CellHeightPx + CellHeightPx / 2;
  event.X = static_cast<int>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX));
  event.Y = static_cast<int>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX));
  FMouseForm = event.Action == EventLoop::TMouseAction::Down ? target->Form
               : event.Action == EventLoop::TMouseAction::Up ? nullptr
                                                             : FMouseForm;
  // The form is the application's own; the sink takes it to route the mouse.
  FBackend.Sink().Mouse(*target->Form, event);
}

const TTerminalBackend::TCell& TTerminalBackend::TScreen::CellAt(int column, int row) const {
  if (column < 0 || column >= FTerminalColumns)
    throw std::out_of_range("no such cell");
  return FCells.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(FTerminalColumns) +
                   static_cast<std::size_t>(column));
}

std::string TTerminalBackend::TScreen::RowText(int row) const {
  std::string text;
  if (FCells.empty() || row < 0 || row >= FExtent.cy)
    return text;
  for (int column = 0; column < FExtent.cx; ++column) AppendUtf8(text, CellAt(column, row).Glyph);
  return text;
}

TTerminalBackend::TTerminalBackend(int inputFd, int outputFd)
    : FScreen(std::make_unique<TScreen>(*this, inputFd, outputFd)) {}

TTerminalBackend::~TTerminalBackend() = default;

Graphics::TSurface& TTerminalBackend::Screen() {
  return *FScreen;
}

Graphics::TSurface& TTerminalBackend::BeginPaint(const Controls::TControl& control) {
  return FScreen->BeginPaint(control);
}

void TTerminalBackend::EndPaint(const Controls::TControl&) {
  FScreen->EndPaint();
}

void TTerminalBackend::Wait(std::optional<std::int64_t> deadline) {
  FScreen->FListener.Wait(deadline, Sink());
}

void TTerminalBackend::Forget(const Controls::TControl& control) {
  FScreen->Forget(control);
}

void TTerminalBackend::SetCtrlZStops(bool stops) {
  FScreen->FListener.SetCtrlZStops(stops);
}

void TTerminalBackend::SetStatus(std::string text) {
  FScreen->SetStatus(std::move(text));
}

bool TTerminalBackend::Quitting() const {
  return FScreen->FListener.Quitting();
}

int TTerminalBackend::QuitSignal() const {
  return FScreen->FListener.QuitSignal();
}

int TTerminalBackend::Columns() const {
  return FScreen->FExtent.cx;
}

int TTerminalBackend::Rows() const {
  return FScreen->FExtent.cy;
}

Types::TRect TTerminalBackend::WindowFrame() const {
  return {CellWidthPx, CellHeightPx, CellWidthPx, CellHeightPx};
}

Controls::TScreenMetrics TTerminalBackend::Metrics() const {
  return {{FScreen->FTerminalColumns * CellWidthPx,
           std::max(FScreen->FTerminalRows - 1, 0) * CellHeightPx},
          {CellWidthPx, CellHeightPx}};
}

void TTerminalBackend::ActiveWindowChanged(const Controls::TWinControl* form) {
  FScreen->SetActive(form);
}

const TTerminalBackend::TCell& TTerminalBackend::CellAt(int column, int row) const {
  return FScreen->CellAt(column, row);
}

std::string TTerminalBackend::RowText(int row) const {
  return FScreen->RowText(row);
}

}  // namespace Backends
