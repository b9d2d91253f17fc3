#pragma once
#if !defined(VCL30_LAYER_FORMS)
#error "vcl/Forms.hpp is of the platform's forms layer, which this code does not link"
#endif

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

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

  bool IsTopLevelWindow() const override { return true; }

  // The grid a designer lays the form's controls on, its steps across and down, shown as a dot
  // at each of its points under the controls while the form is designed (the least mark the
  // screen shows); a step of 1 or less on either way shows none.
  Types::TSize DesignGrid() const { return FDesignGrid; }
  void SetDesignGrid(Types::TSize step);

 protected:
  void Paint() override;

 private:
  friend class TApplication;
  static const TypInfo::TPropInfo Published[];

  // The application's list of forms, linked through the forms themselves.
  TForm* FPrevForm = nullptr;
  TForm* FNextForm = nullptr;
  Controls::TControl* FActiveControl = nullptr;
  Types::TSize FDesignGrid{0, 0};
};

// The form that `control` stands on, the control itself included; null when it is on none.
const TForm* GetParentForm(const Controls::TControl& control);

// The screen that the application shows its forms on, as its backend describes it: for a program
// that lays its forms out itself.
class TScreen {
 public:
  Controls::TScreenMetrics Metrics() const;
  int Width() const { return Metrics().Size.cx; }
  int Height() const { return Metrics().Size.cy; }
  // The frame drawn around each form's window, beyond its client area.
  Types::TRect WindowFrame() const;

  // The screen's clipboard, for text: the desktop's where the backend has one, so that other
  // programs paste what this one copied; see Controls::TBackend::SetClipboardText.
  bool SetClipboardText(std::string_view text);
  void ReadClipboardText(Controls::TBackend::TClipboardReader reader);
  std::string ClipboardFault() const;

  // Who hears that the screen changed size, before everything shown is drawn again: a program
  // that places its forms itself places them anew.
  using TResizeHandler = std::function<void()>;
  void SetOnResize(TResizeHandler handler) { FOnResize = std::move(handler); }

 private:
  friend class TApplication;
  explicit TScreen(TApplication& application) : FApplication(application) {}
  TApplication& FApplication;
  TResizeHandler FOnResize;
};

// The program's message loop: one thread, one queue. Timer ticks are delivered when due;
// Invalidate only marks a control, and the loop paints each marked control once when no tick is
// due. Nothing re-enters: a paint requested while painting is served after that paint. The
// application paints on its backend and takes the backend's events.
class TApplication : public Classes::TComponent,
                     private Controls::TControlPainter,
                     private Controls::TEventSink {
  VCL_CLASS_INFO

  explicit TApplication(Classes::TComponent* AOwner);
  ~TApplication() override;

  Controls::TBackend& Backend() { return *FBackend; }
  void SetBackend(std::unique_ptr<Controls::TBackend> backend);
  TScreen& Screen() { return FScreen; }

  // Runs the loop until Terminate; an exception from a handler is reported and the loop goes on,
  // one from the backend's wait (the loop cannot wait any more) ends the run with it.
  void Run();
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  // Takes a Terminate back, so that a new run can follow one that was ended in this process.
  void ClearTerminated() { FTerminated = false; }
  // Delivers the ticks that are due and serves the paints pending, without waiting.
  void ProcessMessages();
  // Waits for the next tick or backend event, then processes what is due.
  void HandleMessage();

  // The loop's two steps, open for tests that drive the loop by hand. A round of paints ends
  // in one frame of the backend.
  int DeliverDueTimers();
  int ServePaints();
  bool IsPending(const Controls::TControl& control) const { return control.PaintPending(); }

  // Who hears the keys typed on the backend.
  using TKeyHandler = std::function<void(char key)>;
  void SetOnKey(TKeyHandler handler) { FOnKey = std::move(handler); }
  // Who is asked when the user closes a form's window: false keeps the application running.
  // Without one, or when it says true, the form is hidden and the loop ends.
  using TCloseQuery = std::function<bool(TForm& form)>;
  void SetOnCloseQuery(TCloseQuery handler) { FOnCloseQuery = std::move(handler); }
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
  void Paint(Controls::TControl& control) override;
  void Forget(Controls::TControl& control) noexcept override;
  // The application's form that the backend shows as `window`; null for none.
  TForm* FormOf(const Controls::TWinControl& window) const;

  // What the backend reports.
  void KeyPressed(char key) override;
  void KeyDown(EventLoop::TKey key, EventLoop::TShiftState shift) override;
  void TextPasted(std::string text, bool whole) override;
  void Mouse(const Controls::TWinControl& window, const EventLoop::TMouseEvent& event) override;
  void ScreenResized() override;
  void Exposed() override;
  void ClockStepped() override;
  void QuitRequested() override;
  void CloseRequested(const Controls::TWinControl& window) override;

  std::unique_ptr<Controls::TBackend> FBackend;
  TKeyHandler FOnKey;
  TCloseQuery FOnCloseQuery;
  TScreen FScreen{*this};
  TForm* FFirstForm = nullptr;
  TForm* FLastForm = nullptr;
  TForm* FActiveForm = nullptr;
  // The control that a held button went down on, which hears the mouse until the button is up.
  Controls::TControl* FCapture = nullptr;
  bool FTerminated = false;
};

// The application of this process, and its screen.
TApplication& Application();
TScreen& Screen();

// Puts the application back on the headless screen however a run on another screen ends, so
// that a terminal or a window is given back and no key handler outlives the run.
class THeadlessAgain {
 public:
  THeadlessAgain() = default;
  ~THeadlessAgain();
  THeadlessAgain(const THeadlessAgain&) = delete;
  THeadlessAgain& operator=(const THeadlessAgain&) = delete;
};

// A form shown live for a person until they quit, on the screen this process has: the terminal
// when `outputFd` is one that can place its cursor (on Windows a window of its own when
// `outputFd` is a console), a log of the texts (Backends::TTextLogBackend) otherwise. `onKey`
// hears each key typed, with a way to tell the person something: the terminal's status line,
// after `keyHelp`; the standard error elsewhere. SIGINT, SIGTERM, SIGHUP, Ctrl-C, the end of the
// input, an output no one reads and closing the window end the run as well; in a terminal Ctrl-Z
// stops the program until it is continued. Returns the exit status: 0, or 128 and the signal
// that ended the run. The headless screen is back afterwards.
using TLiveStatus = std::function<void(std::string_view message)>;
using TLiveKeyHandler = std::function<void(char key, const TLiveStatus& status)>;
int RunLive(TForm& form, std::string_view keyHelp, TLiveKeyHandler onKey, int inputFd = 0,
            int outputFd = 1);

}  // namespace Forms
