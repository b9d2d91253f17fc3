#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "backends/InputListener.hpp"
#include "backends/TerminalSession.hpp"
#include "backends/TerminalText.hpp"
#include "core/FileDescriptor_posix.hpp"
#include "vcl/Backends.hpp"

namespace Backends {

namespace {

constexpr std::string_view Escape = "\x1b[";
constexpr char32_t Unshown = 0;  // a glyph no cell holds: forces the cell to be written
constexpr int ShortGap = 4;      // unchanged cells written over rather than jumped

// Cells that a span of form pixels touches, partly covered ones included.
int CellFloor(int px, int size) {
  return px >= 0 ? px / size : -((-px + size - 1) / size);
}
int CellCeil(int px, int size) {
  return -CellFloor(-px, size);
}

Types::TRect CellsOf(const Types::TRect& rect) {
  return {CellFloor(rect.Left, CellWidthPx), CellFloor(rect.Top, CellHeightPx),
          CellCeil(rect.Right, CellWidthPx), CellCeil(rect.Bottom, CellHeightPx)};
}

Types::TRect Intersect(const Types::TRect& a, const Types::TRect& b) {
  Types::TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
  if (r.Right < r.Left)
    r.Right = r.Left;
  if (r.Bottom < r.Top)
    r.Bottom = r.Top;
  return r;
}

bool Contains(const Types::TRect& r, int column, int row) {
  return column >= r.Left && column < r.Right && row >= r.Top && row < r.Bottom;
}

void MoveTo(std::string& out, int column, int row) {
  out += Escape;
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
}

}  // namespace

// The frame, its cells and what the terminal holds, and the reading of its keys.
class TTerminalBackend::TScreen final : public Graphics::TSurface, public TInputListener::TReader {
 public:
  TScreen(TTerminalBackend& backend, int inputFd, int outputFd);

  Graphics::TSurface& BeginPaint(const Controls::TControl& control);
  void EndPaint();
  void Forget(const Controls::TControl& control);
  void SetStatus(std::string text);
  const TCell& CellAt(int column, int row) const;
  std::string RowText(int row) const;

  void FillRect(const Types::TRect& rect, Graphics::TColor color) override;
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;
  void StretchDraw(const Types::TRect& rect, const Graphics::TBitmap& picture) override;
  void Input(std::string_view bytes) override;
  void Resized() override;

  struct TPlacedCell {
    int Column;  // of the form's client area
    int Row;
    TCell Cell;
  };
  // One control's latest drawing, kept so that any part of the frame can be composed again.
  struct TLayer {
    const Controls::TControl* Control;
    Types::TRect Clip;  // the control's cells on the client area
    std::vector<TPlacedCell> Cells;
  };
  void Compose();
  void Flush();
  void ReadTerminalSize();

  TTerminalBackend& FBackend;
  TInputListener FListener;
  int FOutputFd;
  TTerminalSession FSession;
  TTerminalColors FColors = TerminalColors();
  bool FUtf8;
  int FTerminalColumns = 80;
  int FTerminalRows = 24;
  const Controls::TControl* FForm = nullptr;
  std::string FCaption;
  std::vector<TLayer> FLayers;  // the form first, then its controls in the order they first drew
  TLayer* FCurrent = nullptr;
  int FColumns = 0;
  int FRows = 0;
  std::vector<TCell> FCells;
  std::vector<TCell> FShown;  // what the terminal holds; empty when it must be drawn afresh
  std::string FStatus;
  bool FStatusShown = false;
};

TTerminalBackend::TScreen::TScreen(TTerminalBackend& backend, int inputFd, int outputFd)
    : FBackend(backend),
      FListener(inputFd, *this),
      FOutputFd(outputFd),
      FSession(outputFd),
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

Graphics::TSurface& TTerminalBackend::TScreen::BeginPaint(const Controls::TControl& control) {
  FCurrent = nullptr;
  const Forms::TForm* form = Forms::GetParentForm(control);
  if (form == nullptr)
    return *this;
  if (FForm == nullptr)
    FForm = form;
  // One form at a time: the terminal shows the first form that draws.
  if (form != FForm)
    return *this;

  auto layer = std::find_if(FLayers.begin(), FLayers.end(),
                            [&](const TLayer& l) { return l.Control == &control; });
  if (layer == FLayers.end()) {
    // The form lies under everything drawn on it.
    layer = FLayers.insert(&control == FForm ? FLayers.begin() : FLayers.end(),
                           TLayer{&control, {}, {}});
  }
  const Types::TPoint origin = control.ClientOrigin();
  const Types::TRect client = control.GetClientRect();
  layer->Clip = CellsOf({origin.X + client.Left, origin.Y + client.Top, origin.X + client.Right,
                         origin.Y + client.Bottom});
  layer->Cells.clear();
  if (&control == FForm) {
    FCaption = std::string(form->Caption().View());
    FColumns = CellCeil(control.Width(), CellWidthPx);
    FRows = CellCeil(control.Height(), CellHeightPx);
  }
  FCurrent = &*layer;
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
  std::erase_if(FLayers, [&](const TLayer& l) { return l.Control == &control; });
  if (&control == FForm) {
    FForm = nullptr;
    FLayers.clear();
  }
}

void TTerminalBackend::TScreen::FillRect(const Types::TRect& rect, Graphics::TColor) {
  if (FCurrent == nullptr)
    return;
  // Backgrounds are the terminal's own: a fill clears the cells.
  const Types::TRect cells = Intersect(CellsOf(rect), FCurrent->Clip);
  for (int row = cells.Top; row < cells.Bottom; ++row) {
    for (int column = cells.Left; column < cells.Right; ++column) {
      FCurrent->Cells.push_back({column, row, TCell{}});
    }
  }
}

void TTerminalBackend::TScreen::TextOut(int x, int y, std::string_view text,
                                        const Graphics::TFontData& font) {
  if (FCurrent == nullptr)
    return;
  const int row = CellFloor(y, CellHeightPx);
  int column = CellFloor(x, CellWidthPx);
  for (unsigned char c : text) {
    if (Contains(FCurrent->Clip, column, row)) {
      FCurrent->Cells.push_back(
          {column, row, TCell{SysUtils::TextGlyph(c), CellColor(font.Color), font.Style.Bits()}});
    }
    ++column;
  }
}

Types::TSize TTerminalBackend::TScreen::TextExtent(std::string_view text,
                                                   const Graphics::TFontData&) {
  return {static_cast<int>(text.size()) * CellWidthPx, CellHeightPx};
}

// A picture fills the cells its rectangle covers, two of its pixels to a cell.
void TTerminalBackend::TScreen::StretchDraw(const Types::TRect& rect,
                                            const Graphics::TBitmap& picture) {
  if (FCurrent == nullptr)
    return;
  const Types::TRect cells = CellsOf(rect);
  const int columns = cells.Width();
  const std::vector<TCell> drawn = HalfBlockCells(picture, columns, cells.Height(), FColors, FUtf8);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const int column = cells.Left + static_cast<int>(i) % columns;
    const int row = cells.Top + static_cast<int>(i) / columns;
    if (Contains(FCurrent->Clip, column, row))
      FCurrent->Cells.push_back({column, row, drawn[i]});
  }
}

// The frame: a border around the form's client area, the caption on its top edge.
void TTerminalBackend::TScreen::Compose() {
  const int width = FColumns + 2;
  const int height = FRows + 2;
  FCells.assign(static_cast<std::size_t>(width * height), TCell{});
  auto at = [&](int column, int row) -> TCell& {
    return FCells[static_cast<std::size_t>(row * width + column)];
  };
  for (int column = 0; column < width; ++column) {
    at(column, 0).Glyph = at(column, height - 1).Glyph = U'-';
  }
  for (int row = 0; row < height; ++row) {
    const char32_t edge = row == 0 || row == height - 1 ? U'+' : U'|';
    at(0, row).Glyph = at(width - 1, row).Glyph = edge;
  }
  if (!FCaption.empty() && FColumns >= 3) {
    const std::string title =
        " " + FCaption.substr(0, static_cast<std::size_t>(FColumns - 3)) + " ";
    for (std::size_t i = 0; i < title.size(); ++i) {
      at(static_cast<int>(i) + 1, 0).Glyph =
          SysUtils::TextGlyph(static_cast<unsigned char>(title[i]));
    }
  }
  const Types::TRect client{0, 0, FColumns, FRows};
  for (const TLayer& layer : FLayers) {
    // A control out of sight keeps its last drawing for when it comes back, but shows none.
    if (layer.Control != FForm && !layer.Control->Showing())
      continue;
    for (const TPlacedCell& placed : layer.Cells) {
      if (Contains(client, placed.Column, placed.Row)) {
        at(placed.Column + 1, placed.Row + 1) = placed.Cell;
      }
    }
  }
}

// Writes the cells that differ from what the terminal holds, and the status line when it
// changed, in one write.
void TTerminalBackend::TScreen::Flush() {
  std::string out;
  const int width = FColumns + 2;
  const int height = FCells.empty() ? 0 : FRows + 2;  // nothing composed yet: no frame
  if (FShown.size() != FCells.size()) {
    out += "\x1b[0m\x1b[2J";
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
  for (int row = 0; row < std::min(height, FTerminalRows); ++row) {
    for (int column = 0; column < std::min(width, FTerminalColumns); ++column) {
      const auto index = static_cast<std::size_t>(row * width + column);
      const TCell& cell = FCells[index];
      // A short run of unchanged cells is cheaper written again than jumped over.
      if (cell == FShown[index] &&
          !(row == cursorRow && column == cursorColumn && ChangeWithin(index, column, width)))
        continue;
      if (column != cursorColumn || row != cursorRow)
        MoveTo(out, column, row);
      std::string wanted = Attributes(cell, FColors);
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
  if (!FStatusShown && height < FTerminalRows) {
    MoveTo(out, 0, height);
    out += "\x1b[0m\x1b[2K";
    out += FStatus.substr(0, static_cast<std::size_t>(FTerminalColumns));
    FStatusShown = true;
    current.clear();
  }
  if (!current.empty())
    out += "\x1b[0m";
  // A terminal that has gone leaves no one to draw for.
  Platform::WriteAll(FOutputFd, out);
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
  Flush();
}

void TTerminalBackend::TScreen::Input(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b' || i + 1 == bytes.size()) {
      FListener.Key(bytes[i], FBackend.Sink());
      continue;
    }
    // A key that sends a sequence (arrows, function keys) has no meaning here; it is skipped
    // whole so that its letters are not taken for keys.
    const char introducer = bytes[++i];
    if (introducer == '[') {
      while (i + 1 < bytes.size() && !(bytes[i + 1] >= 0x40 && bytes[i + 1] <= 0x7E)) ++i;
      ++i;
    } else if (introducer == 'O') {
      ++i;
    } else {
      FListener.Key('\x1b', FBackend.Sink());
      FListener.Key(introducer, FBackend.Sink());
    }
  }
}

const TTerminalBackend::TCell& TTerminalBackend::TScreen::CellAt(int column, int row) const {
  return FCells.at(static_cast<std::size_t>(row * (FColumns + 2) + column));
}

std::string TTerminalBackend::TScreen::RowText(int row) const {
  std::string text;
  if (FCells.empty())
    return text;
  for (int column = 0; column < FColumns + 2; ++column) AppendUtf8(text, CellAt(column, row).Glyph);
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
  return FScreen->FColumns + 2;
}

int TTerminalBackend::Rows() const {
  return FScreen->FRows + 2;
}

const TTerminalBackend::TCell& TTerminalBackend::CellAt(int column, int row) const {
  return FScreen->CellAt(column, row);
}

std::string TTerminalBackend::RowText(int row) const {
  return FScreen->RowText(row);
}

}  // namespace Backends
