#include "vcl/EventLoop.hpp"

#include <atomic>
#include <new>

#include "core/Clock.hpp"
#include "loop/PaintQueue.hpp"
#include "loop/TimerQueue.hpp"
#include "vcl/SysUtils.hpp"

namespace EventLoop {

namespace {

// The loop of this process. Never destroyed: controls and timers may still report to it while
// the process ends. The timers are made in place beside the pointer to them rather than on the
// heap: a tick comes with the caches cold, and the heap's page would be one more to bring in.
// Both are kept with the clock's data, which every tick reads, rather than among the library's
// zero-filled data, a page further on. (Made at the first use, not before the program starts:
// an object that the library made at load would also have its destructor put on the list of
// what runs at exit, which is code run at load all the same. The pointer and the room have no
// destructor and start as zeros.)
struct TLoopTimers {
  std::atomic<TTimerQueue*> Made{nullptr};
  alignas(TTimerQueue) unsigned char Room[sizeof(TTimerQueue)];
};

#if defined(__ELF__)
[[gnu::section(".data.tick")]]
#endif
alignas(64) constinit TLoopTimers loopTimers{};

[[gnu::cold]] [[gnu::noinline]] TTimerQueue& MakeTimers() {
  static TTimerQueue* const made = [] {
    auto* timers = new (loopTimers.Room) TTimerQueue;
    loopTimers.Made.store(timers, std::memory_order_release);
    return timers;
  }();
  return *made;
}

[[gnu::hot]] TTimerQueue& Timers() {
  TTimerQueue* timers = loopTimers.Made.load(std::memory_order_acquire);
  return timers != nullptr ? *timers : MakeTimers();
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
