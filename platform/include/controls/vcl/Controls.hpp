#pragma once
#if !defined(VCL30_LAYER_CONTROLS)
#error "vcl/Controls.hpp is of the platform's controls layer, which this code does not link"
#endif

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Classes.hpp"
#include "vcl/EventLoop.hpp"
#include "vcl/Graphics.hpp"
#include "vcl/Types.hpp"

namespace Menus {
class TMainMenu;
class TPopupMenu;
}  // namespace Menus

namespace Controls {

// The shape of the mouse pointer over a control; a type of its own, streamed by the names below.
enum TCursor : std::int16_t { crDefault = 0, crArrow = -2, crIBeam = -4, crHandPoint = -21 };
extern const TypInfo::TTypeInfo CursorType;
constexpr const TypInfo::TTypeInfo& TypeInfoOf(std::type_identity<TCursor>) {
  return CursorType;
}

class TControl;
class TWinControl;

// What paints a control when the loop serves the paint asked for it: the application, on its
// backend. Until one is set, nothing is painted and paints wait.
class TControlPainter {
 public:
  virtual void Paint(TControl& control) = 0;
  // The control is going away; whatever was kept for it is dropped.
  virtual void Forget(TControl& control) noexcept = 0;

 protected:
  ~TControlPainter() = default;
};
void SetControlPainter(TControlPainter* painter) noexcept;

// A control: a component with bounds, a text, a font and a place on a parent. Drawing is
// requested with Invalidate and done later by the message loop.
// Text the user pasted onto a control as a whole (a terminal's own paste), never as keys typed.
// Not Whole when the screen cut it short, past what it holds or with its end lost: Text is only
// its start then. A handler that has taken it sets Taken.
struct TPaste {
  std::string Text;
  bool Whole = true;
  bool Taken = false;
};

class TControl : public Classes::TComponent {
  VCL_CLASS_INFO

  explicit TControl(Classes::TComponent* AOwner);
  ~TControl() override;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  Types::TRect BoundsRect() const {
    return {FLeft, FTop, Types::SaturatingAdd(FLeft, FWidth), Types::SaturatingAdd(FTop, FHeight)};
  }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  virtual Types::TRect GetClientRect() const;
  // Where the control's (0, 0) lies on its form.
  Types::TPoint ClientOrigin() const;
  // The part of the control's client area that shows, in its form's pixels: what lies inside
  // every control it stands on. A control inside a panel is cut at the panel's edges.
  Types::TRect ShownRect() const;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  // Puts the control under the other controls of its parent, drawn first and found last.
  void SendToBack();
  // A control read inside a container's block stands on that container.
  void SetParentComponent(Classes::TComponent* Value) override;

  // The text: returns exactly what SetText was last given. Setting an equal text does nothing.
  System::AnsiString GetText() const { return FText; }
  void SetText(const System::AnsiString& Value);

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Visible (or being designed), and on a form that is shown.
  bool Showing() const;

  Graphics::TFont* Font() const { return FFont; }
  void SetFont(Graphics::TFont* Value);
  bool ParentFont() const { return FParentFont; }
  bool IsFontStored() const { return !FParentFont; }

  Graphics::TColor Color() const { return FColor; }
  void SetColor(Graphics::TColor Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  const System::AnsiString& Hint() const { return FHint; }
  void SetHint(const System::AnsiString& Value) { FHint = Value; }

  // Marks the control for drawing and returns at once; the message loop paints it later.
  virtual void Invalidate();
  // Paints any pending drawing of the control now.
  virtual void Update();
  virtual void Repaint();
  // Whether a paint of the control is waiting in the message loop.
  bool PaintPending() const { return EventLoop::PaintRequested(FPaintRequest); }

  // Text is measured on another screen now: a control that sizes itself to its text measures
  // again, and is drawn again.
  void ScreenChanged() { FontChanged(); }

  // The paint of this control on `surface`, for the application that serves the loop's paints.
  void PaintOn(Graphics::TSurface& surface);
  bool Painting() const { return FPainting; }

  // --- Input, as the application routes it: the mouse to the control under it, in the
  // control's own pixels, and keys to the control that has the focus. Each handler runs the
  // control's event first; a key handler that sets the key to 0 has taken it.
  using TMouseHandler = std::function<void(TControl& Sender, const EventLoop::TMouseEvent& Event)>;
  using TKeyDownHandler =
      std::function<void(TControl& Sender, EventLoop::TKey& Key, EventLoop::TShiftState Shift)>;
  using TKeyPressHandler = std::function<void(TControl& Sender, char& Key)>;
  using TPasteHandler = std::function<void(TControl& Sender, TPaste& Paste)>;
  // An event of a control that says only that it happened, for a handler of any kind.
  using TNotifyHandler = std::function<void(System::TObject* Sender)>;
  void SetOnMouse(TMouseHandler handler) { Handlers().OnMouse = std::move(handler); }
  void SetOnKeyDown(TKeyDownHandler handler) { Handlers().OnKeyDown = std::move(handler); }
  void SetOnKeyPress(TKeyPressHandler handler) { Handlers().OnKeyPress = std::move(handler); }
  void SetOnPaste(TPasteHandler handler) { Handlers().OnPaste = std::move(handler); }
  void SetOnClick(TNotifyHandler handler) { Handlers().OnClick = std::move(handler); }
  // A press and a release of the left button on the control make a click.
  virtual void MouseInput(const EventLoop::TMouseEvent& event);
  virtual void KeyDown(EventLoop::TKey& key, EventLoop::TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void Paste(TPaste& paste);
  virtual void Click();

  // Whether the control takes the keys when it is chosen: visible, and one that reads keys.
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value) { FTabStop = Value; }
  bool CanFocus() const { return FTabStop && FVisible; }
  // Whether its form has given it the keys; the form tells it.
  bool Focused() const { return FFocused; }
  void SetFocused(bool Value);

  // A control without a parent shows only when it is a window of its own on the screen: a form.
  virtual bool IsTopLevelWindow() const { return false; }

  // For a control that shows a line of text, the row of that text's baseline, counted from the
  // control's top, as the screen in use measures its font: what a designer lines text up by.
  // None for a control that shows no text.
  virtual std::optional<int> TextBaseline() const { return std::nullopt; }

 protected:
  virtual void Paint() {}
  virtual void TextChanged();
  virtual void FontChanged();
  void FontChangeHandler(System::TObject* Sender);
  // Storage behind the published properties; derived classes republish some of them.
  bool FVisible = true;
  Graphics::TFont* FFont = nullptr;
  // Controls that draw create a canvas; each paint binds it to the surface.
  Graphics::TCanvas* FCanvas = nullptr;

 private:
  friend class TWinControl;
  static const TypInfo::TPropInfo Published[];

  // The control's place among the loop's paints: the loop asks through it whether the control
  // shows, and has the painter paint it.
  class TLoopPaint final : public EventLoop::TPaintRequest {
   public:
    explicit TLoopPaint(TControl& control) noexcept : FControl(control) {}
    bool Showing() const override;
    void Paint() override;
    void Forgotten() noexcept override;

   private:
    TControl& FControl;
  };
  TLoopPaint FPaintRequest{*this};
  // FFont's storage, in place: a control never hands its font over, and a form holds many.
  Graphics::TFont FOwnFont;
  // The input handlers, made when the first is set: most controls, a form's labels among them,
  // have none, and four empty handlers in each would be much of a label's size.
  struct THandlers {
    TMouseHandler OnMouse;
    TKeyDownHandler OnKeyDown;
    TKeyPressHandler OnKeyPress;
    TPasteHandler OnPaste;
    TNotifyHandler OnClick;
  };
  THandlers& Handlers();
  THandlers* FHandlers = nullptr;
  bool FTabStop = false;
  bool FFocused = false;
  bool FPressed = false;  // the left button went down on the control and is still held
  // A TWinControl, which holds controls: known without a cast, for the walks over every
  // control of a form that each frame takes.
  bool FHoldsControls = false;
  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  System::AnsiString FText;
  Graphics::TColor FColor = Graphics::clBtnFace;
  TCursor FCursor = crDefault;
  System::AnsiString FHint;
  bool FParentFont = true;
  bool FPainting = false;
};

// A control without a window of its own, drawn on its parent's surface through its canvas.
class TGraphicControl : public TControl {
  VCL_CLASS_INFO

  explicit TGraphicControl(Classes::TComponent* AOwner);
  ~TGraphicControl() override;

  Graphics::TCanvas* Canvas() const { return FCanvas; }
  // A graphic control holds no controls: those written inside it stand on its parent.
  Classes::TComponent* GetChildParent() override;

 private:
  // FCanvas's storage, in place: every graphic control draws, and a form holds many.
  Graphics::TCanvas FOwnCanvas;
};

// A control that holds other controls.
class TWinControl : public TControl {
  VCL_CLASS_INFO

  explicit TWinControl(Classes::TComponent* AOwner);
  ~TWinControl() override;

  std::span<TControl* const> Controls() const { return FControls; }
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  // The visible control at `point` (in this control's pixels) that lies deepest, the one added
  // last where controls overlap; null when the point is on none of them.
  TControl* ControlAtPos(Types::TPoint point) const;
  // Every control on this one and on its controls, in the order they were added, depth first:
  // the order in which Tab goes from one to the next.
  void ForEachControl(const std::function<void(TControl&)>& action) const;

  // Where the screen shows this window's frame, when it is a window of its own, in pixels of
  // the screen: at its Left and Top until its program places it elsewhere, which leaves its Left
  // and Top as they are.
  Types::TPoint ScreenPlace() const { return FScreenPlace.value_or(Types::TPoint{Left(), Top()}); }
  void PlaceOnScreen(Types::TPoint place);

 private:
  friend class TControl;
  void InsertControl(TControl* control, bool atBack = false);
  void RemoveControl(TControl* control);

  System::TList<TControl*> FControls;
  std::optional<Types::TPoint> FScreenPlace;
};

// The window of its own that `control` stands on, the control itself included: the control at
// the top of its parents, when that is one; null otherwise.
const TWinControl* TopLevelWindow(const TControl& control);

// What a backend reports: input and changes of its screen and of the clock. The application
// takes these; a backend never names it.
class TEventSink {
 public:
  // A key typed, as its character; Esc comes as '\x1b'.
  virtual void KeyPressed(char key) = 0;
  // A key that types no character.
  virtual void KeyDown(EventLoop::TKey /*key*/, EventLoop::TShiftState /*shift*/) {}
  // The mouse on `window`, a control that the backend shows as a window of its own.
  virtual void Mouse(const TWinControl& /*window*/, const EventLoop::TMouseEvent& /*event*/) {}
  // Text the user pasted (a terminal's own paste), whole and never as keys; `whole` is false
  // for one the screen cut short, of which `text` is only the start.
  virtual void TextPasted(std::string /*text*/, bool /*whole*/) {}
  // The screen changed size: everything shown is laid out and drawn again.
  virtual void ScreenResized() = 0;
  // What the screen showed was lost (the terminal was taken away and given back): everything
  // shown is drawn again.
  virtual void Exposed() = 0;
  // The wall clock was set, or the time zone changed: whatever shows the time is drawn again
  // for the new local time.
  virtual void ClockStepped() = 0;
  // The user or the system asked the program to end: a signal, the input ended.
  virtual void QuitRequested() = 0;
  // The user closed `window`, which asks the program to end unless it keeps running.
  virtual void CloseRequested(const TWinControl& /*window*/) { QuitRequested(); }

 protected:
  ~TEventSink() = default;
};

// What a screen is, in its pixels: the room it has for windows, and the smallest step of place
// it shows (a character cell on a terminal, a pixel on a desktop).
struct TScreenMetrics {
  Types::TSize Size;
  Types::TSize Cell;
};

// Where an application shows its windows and waits for what happens next: headless for tests
// and previews, a terminal, a log, the windows of the desktop. A backend reports input and
// changes of its screen to the sink it is given.
class TBackend {
 public:
  virtual ~TBackend() = default;
  // For measuring text outside a paint.
  virtual Graphics::TSurface& Screen() = 0;
  // The surface that one paint of `control` draws on, and the end of that paint.
  virtual Graphics::TSurface& BeginPaint(const TControl& control) = 0;
  virtual void EndPaint(const TControl& control) = 0;
  // The loop's turn of paints is over: a screen that gathers what they drew shows it now, as
  // one frame.
  virtual void EndFrame() {}
  // Blocks until `deadline` (the clock's monotonic milliseconds) or an event of the backend's
  // own, which it reports to the sink before it returns.
  virtual void Wait(std::optional<std::int64_t> deadline) = 0;
  // The control is going away; drop whatever the backend keeps for it.
  virtual void Forget(const TControl&) {}
  // The screen's size and step; a screen with no display of its own is one of plain pixels.
  virtual TScreenMetrics Metrics() const { return {{640, 384}, {1, 1}}; }
  // The frame the screen draws around a window: how far it reaches beyond the window's client
  // area on each side, in the screen's pixels (left, top, right, bottom).
  virtual Types::TRect WindowFrame() const { return {}; }
  // The window that takes the keys is another one now: a screen that marks it shows that.
  virtual void ActiveWindowChanged(const TWinControl* /*window*/) {}
  // The signal that ended the run, as a program's exit status tells it; 0 for none.
  virtual int QuitSignal() const { return 0; }
  // Whether a typed Ctrl-C ends the run as SIGINT does (at first, on a screen where it can), or
  // comes as a key like any other, for a program that copies with it.
  virtual void SetCtrlCQuits(bool /*quits*/) {}

  // The clipboard's text, in the platform's text (Windows-1252). A screen with a clipboard of its
  // own (the desktop's) puts the text there for other programs too; the others keep it inside
  // the program. Whether the clipboard took it: a text too large for the screen's is refused,
  // and the clipboard keeps what it had.
  virtual bool SetClipboardText(std::string_view text);
  // Asks for the clipboard's text: `reader` hears it once, with nothing when the clipboard holds
  // no text (or none this screen can take). Where the text must be asked of another program the
  // answer comes later, from the loop's wait, as the loop's one thread serves it; else at once.
  using TClipboardReader = std::function<void(std::optional<std::string> text)>;
  virtual void ReadClipboardText(TClipboardReader reader);
  // Why the last read heard nothing, in words for the user (the program that holds the
  // clipboard did not answer, its text is too large); empty when the clipboard held no text.
  virtual std::string ClipboardFault() const { return {}; }

  // Shows `menu` as the menu bar of `window` (a form) where the screen has menu bars of its own
  // (Windows): their items' clicks come back through the loop's wait, and the items are asked
  // again (TMenu::Opening) each time one of the bar's menus drops. What the bar adds to the
  // window's frame above its client area, in the screen's pixels; nothing where the screen has
  // no bars of its own, and the program draws the menu itself (Menus::TMenuBarView). Null takes
  // the bar away.
  virtual std::optional<int> SetMenuBar(const TWinControl& /*window*/, Menus::TMainMenu* /*menu*/) {
    return std::nullopt;
  }
  // Opens `menu` at `at`, in the client pixels of `window` (a form), as the screen's own popup
  // menu where it has them (Windows): its items are asked again first (TMenu::Opening), and the
  // item chosen runs from the loop's wait, as a bar's item does. Whether the screen showed it;
  // where it did not, the program draws the menu itself (Menus::TMenuListView).
  virtual bool PopupMenu(const TWinControl& /*window*/, Menus::TPopupMenu& /*menu*/,
                         Types::TPoint /*at*/) {
    return false;
  }

  void SetSink(TEventSink* sink) noexcept { FSink = sink; }

 protected:
  // Where events go; one that ignores them until a sink is set.
  TEventSink& Sink() const;

 private:
  TEventSink* FSink = nullptr;
  std::optional<std::string> FClipboard;  // the program's own clipboard, for screens without one
};

}  // namespace Controls
