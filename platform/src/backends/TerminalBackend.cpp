#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "backends/InputListener.hpp"
#include "backends/TerminalSession.hpp"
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

// The terminal's own text colour stands for the system's window text; any other colour is
// shown as itself, as far as the terminal can.
std::int32_t CellColor(Graphics::TColor color) {
  if (color == Graphics::clWindowText)
    return -1;
  const std::uint32_t bgr = Graphics::ColorToRGB(color);
  return static_cast<std::int32_t>(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
}

// The sixteen colours every colour terminal has, as their SGR codes and usual values.
struct TBasicColor {
  int Code;
  std::uint32_t Rgb;
};
constexpr std::array<TBasicColor, 16> BasicColors = {{
    {30, 0x000000},
    {31, 0x800000},
    {32, 0x008000},
    {33, 0x808000},
    {34, 0x000080},
    {35, 0x800080},
    {36, 0x008080},
    {37, 0xC0C0C0},
    {90, 0x808080},
    {91, 0xFF0000},
    {92, 0x00FF00},
    {93, 0xFFFF00},
    {94, 0x0000FF},
    {95, 0xFF00FF},
    {96, 0x00FFFF},
    {97, 0xFFFFFF},
}};

int Channel(std::uint32_t rgb, int shift) {
  return static_cast<int>((rgb >> shift) & 0xFF);
}

int NearestBasic(std::uint32_t rgb) {
  int best = 0;
  long bestDistance = -1;
  for (const TBasicColor& c : BasicColors) {
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      const long d = Channel(rgb, shift) - Channel(c.Rgb, shift);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = c.Code;
    }
  }
  return best;
}

int Palette256(std::uint32_t rgb) {
  auto level = [&](int shift) { return (Channel(rgb, shift) * 5 + 127) / 255; };
  return 16 + 36 * level(16) + 6 * level(8) + level(0);
}

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool EnvMentions(std::string_view value, std::string_view word) {
  std::string lower(value);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::string_view value = Env(name);
    if (!value.empty())
      return EnvMentions(value, "utf-8") || EnvMentions(value, "utf8");
  }
  return false;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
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
  enum class TColorDepth : std::uint8_t { None, Basic, Palette256, TrueColor };

  void Compose();
  void Flush();
  void ReadTerminalSize();
  std::string Attributes(const TCell& cell) const;

  TTerminalBackend& FBackend;
  TInputListener FListener;
  int FOutputFd;
  TTerminalSession FSession;
  TColorDepth FColorDepth;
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
  const std::string_view term = Env("TERM");
  const std::string_view colorTerm = Env("COLORTERM");
  if (std::getenv("NO_COLOR") != nullptr || term == "dumb") {
    FColorDepth = TColorDepth::None;
  } else if (colorTerm == "truecolor" || colorTerm == "24bit") {
    FColorDepth = TColorDepth::TrueColor;
  } else if (EnvMentions(term, "256color")) {
    FColorDepth = TColorDepth::Palette256;
  } else {
    FColorDepth = TColorDepth::Basic;
  }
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
      // Text is single-byte Latin-1; control characters show as blanks.
      const char32_t glyph = c < 0x20 || c == 0x7F ? U' ' : static_cast<char32_t>(c);
      FCurrent->Cells.push_back(
          {column, row, TCell{glyph, CellColor(font.Color), font.Style.Bits()}});
    }
    ++column;
  }
}

Types::TSize TTerminalBackend::TScreen::TextExtent(std::string_view text,
                                                   const Graphics::TFontData&) {
  return {static_cast<int>(text.size()) * CellWidthPx, CellHeightPx};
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
      at(static_cast<int>(i) + 1, 0).Glyph = static_cast<unsigned char>(title[i]);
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

std::string TTerminalBackend::TScreen::Attributes(const TCell& cell) const {
  std::string sgr = "\x1b[0";
  constexpr std::array<std::pair<Graphics::TFontStyle, const char*>, 4> StyleCodes = {{
      {Graphics::TFontStyle::fsBold, ";1"},
      {Graphics::TFontStyle::fsItalic, ";3"},
      {Graphics::TFontStyle::fsUnderline, ";4"},
      {Graphics::TFontStyle::fsStrikeOut, ";9"},
  }};
  const Graphics::TFontStyles style = Graphics::TFontStyles::FromBits(cell.Style);
  for (const auto& [s, code] : StyleCodes) {
    if (style.Contains(s))
      sgr += code;
  }
  if (cell.Color >= 0) {
    const auto rgb = static_cast<std::uint32_t>(cell.Color);
    switch (FColorDepth) {
      case TColorDepth::None:
        break;
      case TColorDepth::Basic:
        sgr += ";" + std::to_string(NearestBasic(rgb));
        break;
      case TColorDepth::Palette256:
        sgr += ";38;5;" + std::to_string(Palette256(rgb));
        break;
      case TColorDepth::TrueColor:
        sgr += ";38;2;" + std::to_string(Channel(rgb, 16)) + ";" + std::to_string(Channel(rgb, 8)) +
               ";" + std::to_string(Channel(rgb, 0));
        break;
    }
  }
  return sgr + "m";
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
      std::string wanted = Attributes(cell);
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
