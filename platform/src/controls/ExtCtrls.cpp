/*
 * Runs a component's periodic call on the event loop. The constructor registers a timer there and
 * keeps its handle; the setters change the state and then let UpdateTimer start or stop that
 * handle. When the period ends the loop calls Due, which goes on to Timer, and that calls the
 * handler.
 */
#include "vcl/ExtCtrls.hpp"

#include <typeinfo>

#include "vcl/EventLoop.hpp"

namespace ExtCtrls {

constinit const TypInfo::TPropInfo TTimer::Published[] = {
    TypInfo::Property<&TTimer::FEnabled, &TTimer::SetEnabled>("Enabled",
                                                              TypInfo::DefaultOrdinal(1)),
    TypInfo::Property<&TTimer::FInterval, &TTimer::SetInterval>("Interval",
                                                                TypInfo::DefaultOrdinal(1000)),
};
constinit const TypInfo::TClassInfo TTimer::ClassInfo{
    "TTimer", "ExtCtrls", &TComponent::ClassInfo, TypInfo::ConstructComponent<TTimer>, Published};
TTimer::TTimer(Classes::TComponent* AOwner) : TComponent(AOwner) {
  FHandle = EventLoop::AddTimer(Classes::TNotifyEvent(this, &TTimer::Due));
}

TTimer::~TTimer() {
  EventLoop::RemoveTimer(FHandle);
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
  if (FEnabled && FInterval != 0 && FOnTimer) {
    EventLoop::StartTimer(FHandle, FInterval);
  } else {
    EventLoop::StopTimer(FHandle);
  }
}

[[gnu::hot]] void TTimer::Due(System::TObject*) {
  // Decided at the first firing, since typeid inside the constructor would name TTimer for a
  // derived object too. An exact TTimer then gets a direct call, while a derived class goes
  // through the ordinary one so that its own Timer runs.
  if (FRoute == TRoute::Unseen)
    FRoute = typeid(*this) == typeid(TTimer) ? TRoute::Plain : TRoute::OwnTimer;
  if (FRoute == TRoute::Plain) {
    TTimer::Timer();
  } else {
    Timer();
  }
}

[[gnu::hot]] void TTimer::Timer() {
  if (FOnTimer)
    FOnTimer(this);
}

}  // namespace ExtCtrls
