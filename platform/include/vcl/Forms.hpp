#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "vcl/Controls.hpp"
#include "vcl/EventLoop.hpp"
#include "vcl/Graphics.hpp"

namespace Forms {

class TApplication;

// A top-level window holding controls. A form starts hidden.
class TForm : public Controls::TWinControl {
  VCL_CLASS_INFO

  explicit TForm(Classes::TComponent* AOwner);
  ~TForm() override;

  System::AnsiString Caption() const { return GetText(); }
  void SetCaption(const System::AnsiString& Value) { SetText(Value); }
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  // A form coming into view brings every control on it along.
  void Invalidate() override;

  // The control that takes the keys typed while the form is active; null: the form itself.
  // The form hears every key before its active control does.
  Controls::TControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(Controls::TControl* control);
  // Gives the keys to the next control on the form that can take them (Tab), or to the one
  // before (Shift-Tab), round and round; nothing changes when no control can take them.
  void SelectNext(bool forward);

  // Where the screen shows the form's frame, in pixels of the screen: at its Left and Top unless
  // the program places it itself, as a designer places the forms it edits, their own Left and
  // Top untouched.
  Types::TPoint ScreenPlace() const;
  void PlaceOnScreen(Types::TPoint place);

 protected:
  void Paint() override;
  bool IsTopLevelWindow() const override { return true; }

 private:
  friend class TApplication;
  static const TypInfo::TPropInfo Published[];

  // The application's list of forms, linked through the forms themselves.
  TForm* FPrevForm = nullptr;
  TForm* FNextForm = nullptr;
  Controls::TControl* FActiveControl = nullptr;
  std::optional<Types::TPoint> FScreenPlace;
};

// The form that `control` stands on, the control itself included; null when it is on none.
const TForm* GetParentForm(const Controls::TControl& control);

// Where the application shows its forms and waits for what happens next: headless for tests
// and previews, a terminal, a log, the windows of the desktop. A backend reports input and
// changes of its screen to the sink it is given.
class TBackend {
 public:
  virtual ~TBackend() = default;
  // For measuring text outside a paint.
  virtual Graphics::TSurface& Screen() = 0;
  // The surface that one paint of `control` draws on, and the end of that paint.
  virtual Graphics::TSurface& BeginPaint(const Controls::TControl& control) = 0;
  virtual void EndPaint(const Controls::TControl& control) = 0;
  // Blocks until `deadline` (the clock's monotonic milliseconds) or an event of the backend's
  // own, which it reports to the sink before it returns.
  virtual void Wait(std::optional<std::int64_t> deadline) = 0;
  // The control is going away; drop whatever the backend keeps for it.
  virtual void Forget(const Controls::TControl&) {}
  // How far a form's frame reaches beyond its client area on this screen, in its pixels (left,
  // top, right, bottom), and the room the screen has for frames: what a program that places its
  // forms itself lays them out by.
  virtual Types::TRect FrameInsets() { return {}; }
  virtual Types::TSize ScreenSize() { return {640, 384}; }
  // The smallest step of place that the screen shows: a character cell on a terminal, a pixel
  // in a window.
  virtual Types::TSize CellSize() { return {1, 1}; }
  // The form that takes the keys is another one now: a screen that marks it shows that.
  virtual void ActiveFormChanged(const TForm* /*form*/) {}
  // The signal that ended the run, as a program's exit status tells it; 0 for none.
  virtual int QuitSignal() const { return 0; }

  void SetSink(EventLoop::TEventSink* sink) noexcept { FSink = sink; }

 protected:
  // Where events go; one that ignores them until a sink is set.
  EventLoop::TEventSink& Sink() const;

 private:
  EventLoop::TEventSink* FSink = nullptr;
};

// The program's message loop: one thread, one queue. Timer ticks are delivered when due;
// Invalidate only marks a control, and the loop paints each marked control once when no tick is
// due. Nothing re-enters: a paint requested while painting is served after that paint. The
// application paints on its backend and takes the backend's events.
class TApplication : public Classes::TComponent,
                     private EventLoop::TPainter,
                     private EventLoop::TEventSink {
  VCL_CLASS_INFO

  explicit TApplication(Classes::TComponent* AOwner);
  ~TApplication() override;

  TBackend& Backend() { return *FBackend; }
  void SetBackend(std::unique_ptr<TBackend> backend);

  // Runs the loop until Terminate; an exception from a handler is reported and the loop goes on.
  void Run();
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  // Delivers the ticks that are due and serves the paints pending, without waiting.
  void ProcessMessages();
  // Waits for the next tick or backend event, then processes what is due.
  void HandleMessage();

  // The loop's two steps, open for tests that drive the loop by hand.
  int DeliverDueTimers();
  int ServePaints();
  bool IsPending(const Controls::TControl& control) const { return control.PaintPending(); }

  // Who hears the keys typed on the backend.
  using TKeyHandler = std::function<void(char key)>;
  void SetOnKey(TKeyHandler handler) { FOnKey = std::move(handler); }
  // Who is asked when the user closes a form's window: false keeps the application running.
  // Without one, closing a window ends the loop.
  using TCloseQuery = std::function<bool(TForm& form)>;
  void SetOnCloseQuery(TCloseQuery handler) { FOnCloseQuery = std::move(handler); }
  // Who hears that the screen changed size, before everything shown is drawn again: a program
  // that places its forms itself places them anew.
  using TResizeHandler = std::function<void()>;
  void SetOnScreenResized(TResizeHandler handler) { FOnScreenResized = std::move(handler); }

  // Marks every showing form and all its controls, as when the screen was resized or the wall
  // clock was set: whatever is shown must be drawn again.
  void InvalidateShowingForms();

  // The form that takes the keys typed: the one last set, or else the first form showing. A
  // press of a mouse button on a form makes it the active one.
  TForm* ActiveForm() const;
  void SetActiveForm(TForm* form);

 private:
  friend class TForm;
  void AddForm(TForm& form);
  void RemoveForm(TForm& form);

  // The loop's paints, served on the backend.
  bool Showing(System::TObject& target) override;
  void Paint(System::TObject& target) override;
  void Forget(System::TObject& target) noexcept override;

  // What the backend reports.
  void KeyPressed(char key) override;
  void KeyDown(EventLoop::TKey key, EventLoop::TShiftState shift) override;
  void Mouse(System::TObject& window, const EventLoop::TMouseEvent& event) override;
  void ScreenResized() override;
  void Exposed() override;
  void ClockStepped() override;
  void QuitRequested() override;
  void CloseRequested(System::TObject& window) override;

  std::unique_ptr<TBackend> FBackend;
  TKeyHandler FOnKey;
  TCloseQuery FOnCloseQuery;
  TResizeHandler FOnScreenResized;
  TForm* FFirstForm = nullptr;
  TForm* FLastForm = nullptr;
  TForm* FActiveForm = nullptr;
  // The control that a held button went down on, which hears the mouse until the button is up.
  Controls::TControl* FCapture = nullptr;
  bool FTerminated = false;
};

// The application of this process.
TApplication& Application();

}  // namespace Forms
