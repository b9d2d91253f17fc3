#pragma once
#if !defined(VCL30_LAYER_BACKENDS)
#error "vcl/Backends.hpp is of the platform's backends layer, which this code does not link"
#endif

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Controls.hpp"

// The screens an application can show its forms on. Each implements Controls::TBackend and
// reports what happens on it to the sink the application gives it.
namespace Backends {

// No screen: the drawing of each control's latest paint is kept, so tests and previews can
// read what was drawn. Text measures plainly (Graphics::PlainTextExtent); only the next timer
// ends a wait.
class THeadlessBackend final : public Controls::TBackend {
 public:
  struct TDrawOp {
    enum class TKind : std::uint8_t { Fill, Text, Picture };
    TKind Kind;
    Types::TRect Rect;  // on the form
    System::AnsiString Text;
    Graphics::TFontData Font;
    Graphics::TColor Color;
    // A picture's own size and pixels (0xRRGGBB, row by row from the top), as it was drawn.
    Types::TSize PictureSize = {};
    std::vector<std::uint32_t> Pixels = {};
  };

  THeadlessBackend();
  ~THeadlessBackend() override;

  Graphics::TSurface& Screen() override;
  Graphics::TSurface& BeginPaint(const Controls::TControl& control) override;
  void EndPaint(const Controls::TControl& control) override;
  void Wait(std::optional<std::int64_t> deadline) override;
  void Forget(const Controls::TControl& control) override;

  // Where tests feed the events that a screen's input would bring: keys, the mouse, a resize.
  Controls::TEventSink& Events() const { return Sink(); }

  // What the latest paint of `control` drew, and its texts joined.
  std::span<const TDrawOp> LastPaint(const Controls::TControl& control) const;
  std::string LastText(const Controls::TControl& control) const;

 private:
  class TRecorder;
  std::unique_ptr<TRecorder> FRecorder;
};

// Where form pixels land on a character terminal: one cell is this many pixels wide and high,
// for placing controls and for measuring text alike.
constexpr int CellWidthPx = 8;
constexpr int CellHeightPx = 16;

// How many colours a terminal shows: none with NO_COLOR, 24-bit with COLORTERM=truecolor, else
// as many as its terminfo entry says (the basic eight, the sixteen, or 256; none without an
// entry). On Windows, where there is no terminfo, a console shows the basic sixteen.
enum class TTerminalColors : std::uint8_t { None, Basic8, Basic, Palette256, TrueColor };
TTerminalColors TerminalColors();

// A picture as lines of terminal text, `columns` x `rows` cells, each cell two pixels one above
// the other: a half block in their colours, the nearest the terminal has; without colour, the
// half blocks mark where the picture is dark. Each line ends in "\n" with the colours reset.
std::string HalfBlockPicture(const Graphics::TBitmap& picture, int columns, int rows,
                             TTerminalColors colors, bool utf8);
// The picture at one cell for each pixel across and two down, as this process's terminal shows
// it: in the colours its environment tells, in half blocks when its locale takes UTF-8.
std::string TerminalPicture(const Graphics::TBitmap& picture);

// The forms drawn in a character terminal: each shown form in a frame of its own at its screen
// place, with its caption (the frame of the active form drawn over the others, its edge doubled),
// each control's drawing at its cells, text in its font's colour and fills in their colour as far
// as the terminal shows colour, and a status line on the last row. Only cells that changed are
// written, and only the terminal's cells are kept, whatever the forms' sizes. On a terminal the
// session goes raw, to the alternate screen and reports the mouse; the terminal is given back as
// it was on every way out. What the loop's turn painted is composed and written as one frame,
// the cells it made invalid and no others. Keys and the terminal's key sequences (arrows, Home,
// End, Page Up and Down, Delete, Shift-Tab) and SGR mouse reports come from `inputFd`; SIGINT,
// SIGTERM, SIGHUP, Ctrl-C, the end of the input and a terminal that takes no more output end the
// run, a step of the wall clock redraws at once, SIGWINCH lays everything out again, each in one
// blocking wait. The terminal's sequences are those its terminfo entry (TERM) gives;
// EInvalidOperation when the entry cannot place the cursor (dumb, unknown, none).
class TTerminalBackend final : public Controls::TBackend {
 public:
  struct TCell {
    char32_t Glyph = U' ';
    std::int32_t Color = -1;       // 0xRRGGBB, or -1 for the terminal's own text colour
    std::uint8_t Style = 0;        // Graphics::TFontStyles bits
    std::int32_t Background = -1;  // 0xRRGGBB, or -1 for the terminal's own background
    friend bool operator==(const TCell&, const TCell&) = default;
  };

  TTerminalBackend(int inputFd, int outputFd);
  ~TTerminalBackend() override;

  Graphics::TSurface& Screen() override;
  Graphics::TSurface& BeginPaint(const Controls::TControl& control) override;
  void EndPaint(const Controls::TControl& control) override;
  // Composes the cells the turn's paints, status and changes made invalid, and writes those
  // that differ from what the terminal shows in one write.
  void EndFrame() override;
  void Wait(std::optional<std::int64_t> deadline) override;
  void Forget(const Controls::TControl& control) override;
  // The screen is the terminal less its status line, in cells of CellWidthPx x CellHeightPx;
  // a frame is a cell on every side.
  Controls::TScreenMetrics Metrics() const override;
  Types::TRect WindowFrame() const override;
  void ActiveWindowChanged(const Controls::TWinControl* window) override;

  // The last line of the terminal, shown with the next frame.
  void SetStatus(std::string text);
  // Whether Ctrl-Z stops the program as a shell's job (the terminal given back until it is
  // continued, then drawn afresh) or is a key like any other, for a program that gives it a
  // meaning of its own.
  // A key at first; SIGTSTP from elsewhere stops the program either way.
  void SetCtrlZStops(bool stops);
  // SIGINT from elsewhere ends the run whatever this says.
  void SetCtrlCQuits(bool quits) override;
  // The program's own clipboard, and the terminal's as well where it takes OSC 52 (xterm, tmux
  // with set-clipboard on): the text goes in the locale's encoding as base64, so none of it
  // reaches the terminal as itself; a terminal that does not know the sequence ignores it.
  // Reading gives the program's own: a terminal's answer would come among the keys.
  bool SetClipboardText(std::string_view text) override;
  // Whether something read or caught has ended the run, and the signal that did (Ctrl-C counts
  // as SIGINT), or 0 for the end of the input.
  bool Quitting() const;
  int QuitSignal() const override;

  // What the frames cost so far, for tests and benchmarks: the compositions of invalid cells,
  // the forms' frames they laid, and the writes to the terminal.
  struct TFrameCounts {
    int Compositions = 0;
    int FrameCompositions = 0;
    int Writes = 0;
  };
  TFrameCounts FrameCounts() const;

  // The screen as composed now, for tests: the cells from the top left to the far edges of the
  // frames shown, borders included.
  int Columns() const;
  int Rows() const;
  const TCell& CellAt(int column, int row) const;
  std::string RowText(int row) const;

 private:
  class TScreen;
  std::unique_ptr<TScreen> FScreen;
};

// No screen: each time the text that a control's paint writes changes, a line "Name: text" goes
// to the output, a log of what the form shows. Keys come a line at a time from `inputFd`; the
// same signals, the end of the input and an output no one reads any more (a closed pipe) end the
// run as on a terminal (on Windows a console's Ctrl-C, Ctrl-Break and closing, as SIGINT and
// SIGTERM).
class TTextLogBackend final : public Controls::TBackend {
 public:
  TTextLogBackend(int inputFd, int outputFd);
  ~TTextLogBackend() override;

  Graphics::TSurface& Screen() override;
  Graphics::TSurface& BeginPaint(const Controls::TControl& control) override;
  void EndPaint(const Controls::TControl& control) override;
  void Wait(std::optional<std::int64_t> deadline) override;
  void Forget(const Controls::TControl& control) override;

  bool Quitting() const;
  int QuitSignal() const override;

  // The log's surface and each build's own way out and in, defined beside the backend.
  class TLog;

 private:
  std::unique_ptr<TLog> FLog;
};

// Which screen a program that a person works with shows its forms on: by default (Any) the
// desktop's windows where a display can be reached (on Linux, the X display DISPLAY names) and
// the terminal elsewhere; or the one chosen (--terminal, --window). Windows always has windows.
enum class TScreenChoice : std::uint8_t { Any, Terminal, Window };
void ChooseScreen(TScreenChoice choice) noexcept;
TScreenChoice ChosenScreen() noexcept;

// The desktop's windows (on Linux the X11 backend). They live in a module of their own beside
// the platform's library (libvcl30_x11.so), loaded only when windows are to be shown, so that a
// run on the terminal and every other command load none of the desktop's libraries; what the
// platform needs of them beyond a backend is why they can show nothing any more.
class TDesktopBackend : public Controls::TBackend {
 public:
  ~TDesktopBackend() override;
  // Why the connection to the display ended, once it has: one line.
  virtual std::optional<std::string> ConnectionLost() const = 0;
};

// The desktop's windows when ChosenScreen asks for them, or asks for any screen and a display
// is named and can be reached; null for the terminal. EInvalidOperation when windows were
// chosen and none can be shown: no display, or the module that has them missing or refused.
// Where any screen would do and the module is missing or refused, one line on the standard
// error says why, and the terminal is used.
std::unique_ptr<TDesktopBackend> DesktopWindows();

// The screen a program that a person works with shows its forms on, as ChosenScreen says: the
// desktop's windows, or the terminal on `outputFd`. EInvalidOperation when there is none, as when
// the output is no terminal and no display can be reached.
std::unique_ptr<Controls::TBackend> InteractiveScreen(int inputFd = 0, int outputFd = 1);

// Why `backend` can show nothing any more (the connection to its display was lost), in one line;
// none while it can.
std::optional<std::string> ScreenLost(const Controls::TBackend& backend);

// Whether `outputFd` is a terminal that TTerminalBackend can draw on: one whose terminfo entry
// (TERM) can place the cursor. A dumb terminal is shown a log instead, as a pipe is.
bool TerminalCanDraw(int outputFd);

}  // namespace Backends
