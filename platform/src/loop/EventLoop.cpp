#include "vcl/EventLoop.hpp"

#include "core/Clock.hpp"
#include "loop/PaintQueue.hpp"
#include "loop/TimerQueue.hpp"
#include "vcl/SysUtils.hpp"

namespace EventLoop {

namespace {

// The timers of this process's loop. Never destroyed: controls and timers may still report to
// it while the process ends. Made before the program starts, so that no guard is read at each
// use, and kept with the library's initialized data, on the page of the clock's own state: a
// tick comes with the caches cold, and each page it reads costs it.
union TLoopTimers {
  constexpr TLoopTimers() : Queue() {}
  ~TLoopTimers() {}
  TTimerQueue Queue;
};

constinit TLoopTimers loopTimers;

[[gnu::hot]] TTimerQueue& Timers() {
  return loopTimers.Queue;
}

TPaintQueue& Paints() {
  static auto* paints = new TPaintQueue;
  return *paints;
}

[[gnu::hot]] std::int64_t Now() {
  return Platform::MonotonicMs();
}

}  // namespace

TTimerHandle AddTimer(Classes::TNotifyEvent onDue) {
  return Timers().Add(onDue);
}

void RemoveTimer(TTimerHandle timer) noexcept {
  Timers().Remove(timer);
}

void StartTimer(TTimerHandle timer, unsigned intervalMs) {
  Timers().Start(timer, intervalMs, Now());
}

void StopTimer(TTimerHandle timer) noexcept {
  Timers().Stop(timer);
}

std::optional<std::int64_t> NextTimerDue() {
  return Timers().NextDue();
}

[[gnu::hot]] int DeliverDueTimers() {
  return Timers().DeliverDue(Now());
}

std::size_t TimerLimit() noexcept {
  return Timers().Limit();
}

void SetTimerLimit(std::size_t limit) noexcept {
  Timers().SetLimit(limit);
}

std::size_t TimerCount() noexcept {
  return Timers().Count();
}

TPaintRequest::~TPaintRequest() {
  Paints().Withdraw(*this);
}

void RequestPaint(TPaintRequest& request) noexcept {
  Paints().Request(request);
}

bool PaintRequested(const TPaintRequest& request) noexcept {
  return Paints().Requested(request);
}

void Forget(TPaintRequest& request) noexcept {
  Paints().Forget(request);
}

void PaintNow(TPaintRequest& request) {
  Paints().PaintNow(request);
}

int ServePaints() {
  return Paints().ServeRound();
}

bool AnyShowingPaint() {
  return Paints().AnyShowing();
}

}  // namespace EventLoop
