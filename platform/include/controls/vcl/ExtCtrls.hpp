#pragma once
#if !defined(VCL30_LAYER_CONTROLS)
#error "vcl/ExtCtrls.hpp is of the platform's controls layer, which this code does not link"
#endif

#include <cstdint>

#include "vcl/Classes.hpp"
#include "vcl/Controls.hpp"
#include "vcl/EventLoop.hpp"

namespace ExtCtrls {

// A timer: while enabled, with a non-zero interval and a handler, the message loop calls the
// handler once per elapsed interval, with the timer as the sender.
class TTimer : public Classes::TComponent {
  VCL_CLASS_INFO

  // Takes one of the message loop's timers; EOutOfResources when none is left.
  explicit TTimer(Classes::TComponent* AOwner);
  ~TTimer() override;

  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  const Classes::TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(Classes::TNotifyEvent Value);

  // The message loop's delivery of one tick.
  virtual void Timer();

 private:
  static const TypInfo::TPropInfo Published[];
  void UpdateTimer();
  void Due(System::TObject* Sender);  // the loop's tick

  unsigned FInterval = 1000;
  bool FEnabled = true;
  // Whether the timer's class is TTimer itself, seen at its first tick: a plain timer's later
  // ticks then go to its Timer without a look in its class's table of methods, which a cold
  // tick would bring in as a page of its own.
  enum class TRoute : unsigned char { Unseen, Plain, OwnTimer };
  TRoute FRoute = TRoute::Unseen;
  Classes::TNotifyEvent FOnTimer;
  EventLoop::TTimerHandle FHandle = 0;
};

// A plain area that holds other controls, filled with its colour, its caption in the middle.
class TPanel : public Controls::TWinControl {
  VCL_CLASS_INFO

  explicit TPanel(Classes::TComponent* AOwner);
  ~TPanel() override;

  System::AnsiString Caption() const { return GetText(); }
  void SetCaption(const System::AnsiString& Value) { SetText(Value); }
  // The caption's, while it has one.
  std::optional<int> TextBaseline() const override;

 protected:
  void Paint() override;

 private:
  static const TypInfo::TPropInfo Published[];
  // Where the caption's line starts down the panel: in the middle of the height.
  int CaptionTop(int lineHeight) const { return (Height() - lineHeight) / 2; }
};

}  // namespace ExtCtrls
