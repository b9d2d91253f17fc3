#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "vcl/Controls.hpp"
#include "vcl/Graphics.hpp"

namespace Forms {
class TForm;
}

namespace Platform {
class TEventWait;
class TTerminalSession;
}  // namespace Platform

// Where the message loop draws and waits: headless for tests and previews, and the screens
// of later builds.
namespace Backends {

class TBackend {
 public:
  virtual ~TBackend() = default;
  // For measuring text outside a paint.
  virtual Graphics::TSurface& Screen() = 0;
  // The surface that one paint of `control` draws on, and the end of that paint.
  virtual Graphics::TSurface& BeginPaint(const Controls::TControl& control) = 0;
  virtual void EndPaint(const Controls::TControl& control) = 0;
  // Blocks until `deadline` (monotonic milliseconds) or an event of the backend's own.
  virtual void Wait(std::optional<std::int64_t> deadline) = 0;
  // The control is going away; drop whatever the backend keeps for it.
  virtual void Forget(const Controls::TControl&) {}
};

// No screen: the drawing of each control's latest paint is kept, so tests and previews can
// read what was drawn.
class THeadlessBackend : public TBackend, private Graphics::TSurface {
 public:
  struct TDrawOp {
    enum class TKind : std::uint8_t { Fill, Text };
    TKind Kind;
    Types::TRect Rect;  // on the form
    System::AnsiString Text;
    Graphics::TFontData Font;
    Graphics::TColor Color;
  };

  Graphics::TSurface& Screen() override { return *this; }
  Graphics::TSurface& BeginPaint(const Controls::TControl& control) override;
  void EndPaint(const Controls::TControl& control) override;
  void Wait(std::optional<std::int64_t> deadline) override;
  void Forget(const Controls::TControl& control) override { FLastPaint.erase(&control); }

  // What the latest paint of `control` drew, and its texts joined.
  std::span<const TDrawOp> LastPaint(const Controls::TControl& control) const;
  std::string LastText(const Controls::TControl& control) const;

 private:
  void FillRect(const Types::TRect& rect, Graphics::TColor color) override;
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;

  using TOps = System::TList<TDrawOp>;
  using TKey = const Controls::TControl*;
  std::unordered_map<TKey, TOps, std::hash<TKey>, std::equal_to<TKey>,
                     System::TAllocator<std::pair<const TKey, TOps>>>
      FLastPaint;
  TOps* FCurrent = nullptr;
};

// A backend that also listens: it reads keys from an input, and its wait wakes for the next
// timer, a key, a signal or a step of the wall clock, in one blocking call. SIGINT, SIGTERM and
// SIGHUP, Ctrl-C and the end of the input end the application's loop.
class TInputBackend : public TBackend {
 public:
  using TKeyHandler = std::function<void(char key)>;

  ~TInputBackend() override;

  // Each key read, in order; Esc comes as '\x1b'.
  void SetOnKey(TKeyHandler handler) { FOnKey = std::move(handler); }
  void Wait(std::optional<std::int64_t> deadline) override;
  // Whether something read or caught has ended the run, and the signal that did (Ctrl-C
  // counts as SIGINT), or 0 for the end of the input.
  bool Quitting() const { return FQuitting; }
  int QuitSignal() const { return FQuitSignal; }

 protected:
  explicit TInputBackend(int inputFd);
  // The bytes of one read, to be turned into keys.
  virtual void Input(std::string_view bytes);
  virtual void Resized() {}
  void Key(char key);
  void Quit(int signal);

 private:
  int FInputFd;
  std::unique_ptr<Platform::TEventWait> FWait;
  TKeyHandler FOnKey;
  bool FQuitting = false;
  int FQuitSignal = 0;
};

// Where form pixels land on a character terminal: one cell is this many pixels wide and high,
// for placing controls and for measuring text alike.
constexpr int CellWidthPx = 8;
constexpr int CellHeightPx = 16;

// The form drawn in a character terminal: a frame with the form's caption, each control's
// drawing at its cells, text in its font's colour as far as the terminal shows colour, and a
// status line under the frame. Only cells that changed are written. On a terminal the session
// goes raw and to the alternate screen; the terminal is given back as it was on every way out.
class TTerminalBackend : public TInputBackend, private Graphics::TSurface {
 public:
  struct TCell {
    char32_t Glyph = U' ';
    std::int32_t Color = -1;  // 0xRRGGBB, or -1 for the terminal's own text colour
    std::uint8_t Style = 0;   // Graphics::TFontStyles bits
    friend bool operator==(const TCell&, const TCell&) = default;
  };

  TTerminalBackend(int inputFd, int outputFd);
  ~TTerminalBackend() override;

  Graphics::TSurface& Screen() override { return *this; }
  Graphics::TSurface& BeginPaint(const Controls::TControl& control) override;
  void EndPaint(const Controls::TControl& control) override;
  void Forget(const Controls::TControl& control) override;

  void SetStatus(std::string text);
  // The frame as composed now, border included, for tests.
  int Columns() const { return FColumns + 2; }
  int Rows() const { return FRows + 2; }
  const TCell& CellAt(int column, int row) const;
  std::string RowText(int row) const;

 private:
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

  void FillRect(const Types::TRect& rect, Graphics::TColor color) override;
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;
  void Input(std::string_view bytes) override;
  void Resized() override;

  void Compose();
  void Flush();
  void ReadTerminalSize();
  std::string Attributes(const TCell& cell) const;

  enum class TColorDepth : std::uint8_t { None, Basic, Palette256, TrueColor };

  int FOutputFd;
  std::unique_ptr<Platform::TTerminalSession> FSession;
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

// No screen: each time a label's painted text changes, a line "Name: text" goes to the output,
// a log of what the form shows.
class TTextLogBackend : public TInputBackend, private Graphics::TSurface {
 public:
  TTextLogBackend(int inputFd, int outputFd);

  Graphics::TSurface& Screen() override { return *this; }
  Graphics::TSurface& BeginPaint(const Controls::TControl& control) override;
  void EndPaint(const Controls::TControl& control) override;
  void Forget(const Controls::TControl& control) override { FLastText.erase(&control); }

 private:
  void FillRect(const Types::TRect&, Graphics::TColor) override {}
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;
  void Input(std::string_view bytes) override;

  int FOutputFd;
  std::unordered_map<const Controls::TControl*, std::string> FLastText;
  std::string FText;
  bool FPainting = false;
};

}  // namespace Backends
