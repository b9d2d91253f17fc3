#pragma once

#include <cstdint>
#include <memory>

#include "vcl/Controls.hpp"

namespace Backends {
class TBackend;
}

namespace Platform {
class TTimerQueue;
}

namespace Forms {

// A top-level window holding controls. A form starts hidden.
class TForm : public Controls::TWinControl {
 public:
  static const TypInfo::TClassInfo ClassInfo;
  const TypInfo::TClassInfo& ClassType() const override;

  explicit TForm(Classes::TComponent* AOwner);
  ~TForm() override;

  System::AnsiString Caption() const { return GetText(); }
  void SetCaption(const System::AnsiString& Value) { SetText(Value); }
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

 protected:
  void Paint() override;

 private:
  friend class TApplication;
  static const TypInfo::TPropInfo Published[];

  // The application's list of forms, linked through the forms themselves.
  TForm* FPrevForm = nullptr;
  TForm* FNextForm = nullptr;
};

// The message loop: one thread, one queue. Timer ticks are delivered when due; Invalidate
// only marks a control, and the loop paints each marked control once when no tick is due.
// Nothing re-enters: a paint requested while painting is served after that paint.
class TApplication : public Classes::TComponent {
 public:
  static const TypInfo::TClassInfo ClassInfo;
  const TypInfo::TClassInfo& ClassType() const override;

  explicit TApplication(Classes::TComponent* AOwner);
  ~TApplication() override;

  Backends::TBackend& Backend() { return *FBackend; }
  void SetBackend(std::unique_ptr<Backends::TBackend> backend);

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

  // Bookkeeping that controls and timers keep with the loop.
  void InvalidateControl(Controls::TControl& control);
  void ForgetControl(const Controls::TControl& control);
  bool IsPending(const Controls::TControl& control) const;
  // Paints `control` now if it is marked and showing.
  void PaintPending(Controls::TControl& control);
  Platform::TTimerQueue& Timers() { return *FTimers; }

  // Every form joins the application when made and leaves when destroyed.
  void AddForm(TForm& form);
  void RemoveForm(TForm& form);
  // Marks every showing form and all its controls, as when the screen was resized or the wall
  // clock was set: whatever is shown must be drawn again.
  void InvalidateShowingForms();

  struct TControlCounters {
    int Invalidates = 0;
    int Paints = 0;
  };
  TControlCounters Counters(const Controls::TControl& control) const;

 private:
  // Controls waiting for a paint, in the order they were marked, linked through the controls
  // themselves. A paint round takes the whole list; controls marked meanwhile start a new one.
  struct TPendingList {
    Controls::TControl* head = nullptr;
    Controls::TControl* tail = nullptr;
  };
  static constexpr std::uint8_t WaitingList = 1;
  static constexpr std::uint8_t RoundList = 2;
  TPendingList& List(std::uint8_t which);
  void Append(std::uint8_t which, Controls::TControl& control);
  void Unlink(Controls::TControl& control);
  bool AnyShowingPending() const;

  std::unique_ptr<Backends::TBackend> FBackend;
  std::unique_ptr<Platform::TTimerQueue> FTimers;
  TPendingList FPending;
  TPendingList FRound;
  TForm* FFirstForm = nullptr;
  TForm* FLastForm = nullptr;
  bool FTerminated = false;
};

// The application of this process.
TApplication& Application();

}  // namespace Forms
