#include "vcl/ExtCtrls.hpp"

#include "core/Clock.hpp"
#include "loop/TimerQueue.hpp"
#include "vcl/Forms.hpp"

namespace ExtCtrls {

const TypInfo::TPropInfo TTimer::Published[] = {
    TypInfo::Property<&TTimer::FEnabled, &TTimer::SetEnabled>("Enabled", TypInfo::BooleanType,
                                                              TypInfo::DefaultOrdinal(1)),
    TypInfo::Property<&TTimer::FInterval, &TTimer::SetInterval>("Interval", TypInfo::IntegerType,
                                                                TypInfo::DefaultOrdinal(1000)),
};
const TypInfo::TClassInfo TTimer::ClassInfo{"TTimer", "ExtCtrls", &TComponent::ClassInfo,
                                            TypInfo::ConstructComponent<TTimer>, Published};
const TypInfo::TClassInfo& TTimer::ClassType() const {
  return ClassInfo;
}

TTimer::TTimer(Classes::TComponent* AOwner) : TComponent(AOwner) {
  FHandle = Forms::Application().Timers().Allocate(*this);
}

TTimer::~TTimer() {
  Forms::Application().Timers().Release(FHandle);
}

void TTimer::SetInterval(unsigned Value) {
  if (Value == FInterval)
    return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(Classes::TNotifyEvent Value) {
  FOnTimer = Value;
  UpdateTimer();
}

// A timer runs only while it is enabled, has an interval and has someone to tell; every
// change starts the period afresh.
void TTimer::UpdateTimer() {
  Platform::TTimerQueue& timers = Forms::Application().Timers();
  if (FEnabled && FInterval != 0 && FOnTimer) {
    timers.Arm(FHandle, FInterval, Platform::Clock().MonotonicMs());
  } else {
    timers.Disarm(FHandle);
  }
}

void TTimer::Timer() {
  if (FOnTimer)
    FOnTimer(this);
}

}  // namespace ExtCtrls
