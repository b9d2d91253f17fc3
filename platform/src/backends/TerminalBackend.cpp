#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <variant>

#include "backends/InputListener.hpp"
#include "backends/TerminalCapabilities.hpp"
#include "backends/TerminalCellScreen.hpp"
#include "backends/TerminalComposer.hpp"
#include "backends/TerminalInput.hpp"
#include "backends/TerminalSession.hpp"
#include "backends/TerminalText.hpp"
#include "core/FileDescriptor_posix.hpp"
#include "vcl/Backends.hpp"

namespace Backends {

namespace {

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

// The most the terminal's clipboard is sent: terminals refuse longer sequences, some whole.
constexpr std::size_t MostClipboardBytes = 1u << 20;

std::string Base64(std::string_view bytes) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = std::min<std::size_t>(bytes.size() - i, 3);
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 3; ++j)
      group = group << 8 | (j < left ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    for (std::size_t j = 0; j < 4; ++j)
      out += j <= left ? Digits[(group >> (18 - 6 * j)) & 0x3F] : '=';
  }
  return out;
}

// The platform's text in the locale's encoding, line ends and tabs as they are.
std::string InLocale(std::string_view text) {
  if (!LocaleIsUtf8())
    return std::string(text);
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      out += c;
    else
      AppendUtf8(out, SysUtils::TextGlyph(byte));
  }
  return out;
}

// A paste in the locale's encoding as the platform's text: a character that text cannot hold,
// or a broken sequence, shows as '?', as one a terminal cannot show does the other way.
std::string FromLocale(std::string_view text) {
  if (!LocaleIsUtf8())
    return std::string(text);
  try {
    return SysUtils::TextFromLocale(text, SysUtils::TTextEncoding::Utf8);
  } catch (const System::EConvertError&) {
  }
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 1;
    while (at + length < text.size() &&
           (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
      ++length;
    try {
      out += SysUtils::TextFromLocale(text.substr(at, length), SysUtils::TTextEncoding::Utf8);
    } catch (const System::EConvertError&) {
      out += '?';
    }
    at += length;
  }
  return out;
}

// A terminal ends a paste's lines as its Enter key does, with CR (tmux and xterm turn a LF into
// one): each is the line end it stands for, as the platform's text has it.
std::string WithLineEnds(std::string text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))
      text[at] = '\n';
  }
  return text;
}

// A terminal sends a paste in one burst: one whose end has not come after this long of quiet
// never will, and the keys after it are keys again.
constexpr std::int64_t PasteQuietMs = 1000;

}  // namespace

// The terminal taken over, and its three parts brought together: what is read becomes events
// for the sink, what the forms draw is composed into the cell screen, and the cell screen's
// changes are written out.
class TTerminalBackend::TScreen final : public TInputListener::TReader {
 public:
  TScreen(TTerminalBackend& backend, int inputFd, int outputFd);

  void EndPaint() { FComposer.EndPaint(); }
  void EndFrame();
  void Forget(const Controls::TControl& control);
  void SetStatus(std::string_view text);
  void SetActive(const Controls::TWinControl* form);
  std::string RowText(int row) const;

  void Input(std::string_view bytes) override;
  void Resized() override;
  void Stopping() override { FSession.GiveBack(); }
  // Taken again, in the mode the shell gave back, and drawn afresh.
  void Continued() override {
    FSession.Take();
    Resized();
  }

  void ReadTerminalSize();
  void Show();
  void Deliver(const TTerminalEvent& event);
  void RouteMouse(const TMouseReport& report);

  TTerminalBackend& FBackend;
  TTerminalCapabilities FCaps;
  TInputListener FListener;
  int FOutputFd;
  TTerminalSession FSession;
  TTerminalInputParser FParser;
  std::int64_t FLastInput = 0;  // when the last bytes came, while a paste waits for its end
  TCellScreen FCells;
  TFrameComposer FComposer;
  int FWrites = 0;
  const Controls::TWinControl* FMouseForm = nullptr;  // the form a held button went down on
};

TTerminalBackend::TScreen::TScreen(TTerminalBackend& backend, int inputFd, int outputFd)
    : FBackend(backend),
      FCaps(AddressableTerminal()),
      FListener(inputFd, outputFd, *this),
      FOutputFd(outputFd),
      FSession(outputFd, FCaps),
      FCells(FCaps, FCaps.Colors, LocaleIsUtf8()),
      FComposer(FCells, FCaps.Colors, LocaleIsUtf8()) {
  ReadTerminalSize();
}

void TTerminalBackend::TScreen::ReadTerminalSize() {
  winsize size{};
  if (ioctl(FOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
    FCells.SetSize(size.ws_col, size.ws_row);
}

// Writes what changed in one write. A terminal that has gone leaves no one to draw for: the run
// ends.
void TTerminalBackend::TScreen::Show() {
  const std::string_view bytes = FCells.Flush();
  if (bytes.empty())
    return;
  ++FWrites;
  if (!Platform::WriteAll(FOutputFd, bytes))
    FListener.WriteFailed(errno);
}

// The turn's paints, the status line, an activation and a resize reach the terminal together:
// one composition of the cells they made invalid, one write of the cells that differ.
void TTerminalBackend::TScreen::EndFrame() {
  FComposer.Compose();
  Show();
}

void TTerminalBackend::TScreen::Forget(const Controls::TControl& control) {
  FComposer.Forget(control);
  if (static_cast<const Controls::TControl*>(FMouseForm) == &control)
    FMouseForm = nullptr;
}

// Shown with the loop's next frame, as the status line is.
void TTerminalBackend::TScreen::SetActive(const Controls::TWinControl* form) {
  FComposer.SetActive(form);
}

void TTerminalBackend::TScreen::SetStatus(std::string_view text) {
  FCells.SetStatus(text);
}

// A new size: everything is written afresh at the next frame, after the forms have drawn again.
void TTerminalBackend::TScreen::Resized() {
  ReadTerminalSize();
  FCells.Forget();
}

void TTerminalBackend::TScreen::Input(std::string_view bytes) {
  FLastInput = SysUtils::Clock().MonotonicMs();
  for (const TTerminalEvent& event : FParser.Parse(bytes)) Deliver(event);
}

void TTerminalBackend::TScreen::Deliver(const TTerminalEvent& event) {
  Controls::TEventSink& sink = FBackend.Sink();
  if (const auto* typed = std::get_if<TTypedByte>(&event)) {
    FListener.Key(typed->Byte, sink);
  } else if (const auto* key = std::get_if<TKeySequence>(&event)) {
    sink.KeyDown(key->Key, key->Shift);
  } else if (const auto* mouse = std::get_if<TMouseReport>(&event)) {
    RouteMouse(*mouse);
  } else if (const auto* pasted = std::get_if<TPastedText>(&event)) {
    sink.TextPasted(WithLineEnds(FromLocale(pasted->Text)), pasted->Whole);
  }
}

// The form under the cell hears the mouse, in pixels of its client area, at the middle of the
// cell; while a button is held, the form it went down on hears every move and the release.
void TTerminalBackend::TScreen::RouteMouse(const TMouseReport& report) {
  const TFrameComposer::TFrame* target =
      FMouseForm != nullptr ? FComposer.ShownFrame(FMouseForm) : nullptr;
  if (target == nullptr)
    target = FComposer.FrameAt(report.Column, report.Row);
  if (target == nullptr)
    return;
  EventLoop::TMouseEvent event;
  event.Action = report.Action;
  event.Button = report.Button;
  event.Shift = report.Shift;
  const std::int64_t x = (report.Column - (target->Left + 1)) * CellWidthPx + CellWidthPx / 2;
  const std::int64_t y = (report.Row - (target->Top + 1)) * CellHeightPx + CellHeightPx / 2;
  event.X = static_cast<int>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX));
  event.Y = static_cast<int>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX));
  FMouseForm = event.Action == EventLoop::TMouseAction::Down ? target->Form
               : event.Action == EventLoop::TMouseAction::Up ? nullptr
                                                             : FMouseForm;
  // The sink hears which form the mouse is over, and routes it there.
  FBackend.Sink().Mouse(*target->Form, event);
}

std::string TTerminalBackend::TScreen::RowText(int row) const {
  std::string text;
  const Types::TSize extent = FComposer.Extent();
  if (!FCells.Composed() || row < 0 || row >= extent.cy)
    return text;
  for (int column = 0; column < extent.cx; ++column) AppendUtf8(text, FCells.At(column, row).Glyph);
  return text;
}

TTerminalBackend::TTerminalBackend(int inputFd, int outputFd)
    : FScreen(std::make_unique<TScreen>(*this, inputFd, outputFd)) {}

TTerminalBackend::~TTerminalBackend() = default;

Graphics::TSurface& TTerminalBackend::Screen() {
  return FScreen->FComposer;
}

Graphics::TSurface& TTerminalBackend::BeginPaint(const Controls::TControl& control) {
  FScreen->FComposer.BeginPaint(control);
  return FScreen->FComposer;
}

void TTerminalBackend::EndPaint(const Controls::TControl&) {
  FScreen->EndPaint();
}

void TTerminalBackend::EndFrame() {
  FScreen->EndFrame();
}

TTerminalBackend::TFrameCounts TTerminalBackend::FrameCounts() const {
  return {FScreen->FComposer.Compositions(), FScreen->FComposer.FrameCompositions(),
          FScreen->FWrites};
}

// While a paste waits for its end, the wait ends in time to give it up once the input is quiet.
void TTerminalBackend::Wait(std::optional<std::int64_t> deadline) {
  TScreen& screen = *FScreen;
  if (!screen.FParser.Pasting()) {
    screen.FListener.Wait(deadline, Sink());
    return;
  }
  const std::int64_t giveUp = screen.FLastInput + PasteQuietMs;
  screen.FListener.Wait(deadline ? std::min(*deadline, giveUp) : giveUp, Sink());
  if (screen.FParser.Pasting() &&
      SysUtils::Clock().MonotonicMs() >= screen.FLastInput + PasteQuietMs) {
    for (const TTerminalEvent& event : screen.FParser.EndPaste()) screen.Deliver(event);
  }
}

bool TTerminalBackend::SetClipboardText(std::string_view text) {
  TBackend::SetClipboardText(text);
  const std::string encoded = Base64(InLocale(text));
  if (FScreen->FSession.Active() && encoded.size() <= MostClipboardBytes)
    Platform::WriteAll(FScreen->FOutputFd, "\x1b]52;c;" + encoded + "\x07");
  return true;
}

void TTerminalBackend::Forget(const Controls::TControl& control) {
  FScreen->Forget(control);
}

void TTerminalBackend::SetCtrlZStops(bool stops) {
  FScreen->FListener.SetCtrlZStops(stops);
}

void TTerminalBackend::SetCtrlCQuits(bool quits) {
  FScreen->FListener.SetCtrlCQuits(quits);
}

void TTerminalBackend::SetStatus(std::string text) {
  FScreen->SetStatus(text);
}

bool TTerminalBackend::Quitting() const {
  return FScreen->FListener.Quitting();
}

int TTerminalBackend::QuitSignal() const {
  return FScreen->FListener.QuitSignal();
}

int TTerminalBackend::Columns() const {
  return FScreen->FComposer.Extent().cx;
}

int TTerminalBackend::Rows() const {
  return FScreen->FComposer.Extent().cy;
}

Types::TRect TTerminalBackend::WindowFrame() const {
  return {CellWidthPx, CellHeightPx, CellWidthPx, CellHeightPx};
}

Controls::TScreenMetrics TTerminalBackend::Metrics() const {
  const Types::TRect area = FScreen->FCells.Area();
  return {{area.Right * CellWidthPx, area.Bottom * CellHeightPx}, {CellWidthPx, CellHeightPx}};
}

void TTerminalBackend::ActiveWindowChanged(const Controls::TWinControl* form) {
  FScreen->SetActive(form);
}

const TTerminalBackend::TCell& TTerminalBackend::CellAt(int column, int row) const {
  return FScreen->FCells.At(column, row);
}

std::string TTerminalBackend::RowText(int row) const {
  return FScreen->RowText(row);
}

}  // namespace Backends
