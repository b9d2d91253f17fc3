/*
 * Gives test programs control over time, memory, timers and painting. The memory manager is
 * replaced at static initialization by a counting one, and its hooks, the failure guard and the
 * allocation queries all work on one shared fault record. The manual clock installs itself on
 * construction and moves only when told to; advancing it also delivers due timers and serves
 * paints.
 */
#include "vcl/Testing.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "vcl/EventLoop.hpp"
#include "vcl/Forms.hpp"

namespace Testing {

namespace {

// Paints that keep asking for more paints are served a bounded number of rounds per step.
constexpr int MaxPaintRounds = 16;

void ServeAllPaints() {
  // Stops at the first round that serves nothing, so the bound matters only when painting keeps
  // requesting more.
  for (int round = 0; round < MaxPaintRounds && Forms::Application().ServePaints() > 0; ++round) {
  }
}

// The memory manager of a test program: the platform's own, counted, with one allocation made
// to fail on demand.
struct TFault {
  std::int64_t Countdown = -1;  // allocations to let through before failing one; -1: never
  bool Failed = false;
  std::int64_t Live = 0;  // blocks handed out and not yet given back
  std::int64_t Made = 0;  // allocations let through since the program started
};

TFault& Fault() {
  static TFault fault;
  return fault;
}

bool Take() {
  TFault& fault = Fault();
  // With Countdown 2, two allocations pass (2 to 1 to 0); the third finds 0, fails and leaves -1,
  // so later ones pass again.
  if (fault.Countdown < 0 || fault.Countdown-- > 0) {
    ++fault.Made;
    return true;
  }
  fault.Failed = true;
  return false;
}

// Must stay defined above `installed`: initializers run in order within a file, and reading the
// manager after the swap would make CountedGetMem call itself.
const System::TMemoryManager platformManager = System::GetMemoryManager();

void* CountedGetMem(std::size_t size) {
  if (!Take())
    return nullptr;
  void* block = platformManager.GetMem(size);
  if (block != nullptr)
    ++Fault().Live;
  return block;
}

void CountedFreeMem(void* block) noexcept {
  --Fault().Live;
  platformManager.FreeMem(block);
}

// Installed before the test program's first test runs.
[[maybe_unused]] const bool installed = [] {
  System::SetMemoryManager({CountedGetMem, CountedFreeMem});
  return true;
}();

const TPaintCounts& CountsOf(const Controls::TControl& control) {
  const auto* counts = dynamic_cast<const TPaintCounts*>(&control);
  if (counts == nullptr) {
    throw std::logic_error("the control " + std::string(control.Name().View()) +
                           " counts nothing: make it a Testing::TCounted");
  }
  return *counts;
}

}  // namespace

TManualClock::TManualClock(SysUtils::TDateTime wallTime)
    : FWallMs(std::llround(wallTime * SysUtils::MSecsPerDay)) {
  SysUtils::SetClock(this);
}

TManualClock::TManualClock(TUtc instant) : FZoned(true), FWallMs(instant.unixMs) {
  SysUtils::SetClock(this);
}

TManualClock::~TManualClock() {
  SysUtils::SetClock(nullptr);
}

void TManualClock::SetWallTime(SysUtils::TDateTime wallTime) {
  FWallMs = std::llround(wallTime * SysUtils::MSecsPerDay);
}

void TManualClock::SetUtc(TUtc instant) {
  FZoned = true;
  FWallMs = instant.unixMs;
}

SysUtils::TDateTime TManualClock::WallTime() {
  if (!FZoned)
    return static_cast<SysUtils::TDateTime>(FWallMs) / SysUtils::MSecsPerDay;
  // Rounds down, also before 1970, so the nanoseconds stay non-negative: -1 ms gives second -1 and
  // 999 ms.
  const std::int64_t seconds = FWallMs >= 0 ? FWallMs / 1000 : (FWallMs - 999) / 1000;
  return FLocalTime.LocalTime({seconds, static_cast<long>(FWallMs - seconds * 1000) * 1'000'000});
}

// Moves both times together, whereas SetWallTime and SetUtc leave the monotonic time, against
// which timers fall due, untouched.
void TManualClock::Skip(std::chrono::milliseconds span) {
  FWallMs += span.count();
  FMonotonicMs += span.count();
}

void TManualClock::Advance(std::chrono::milliseconds span) {
  const std::int64_t end = FMonotonicMs + span.count();
  // The next due time is asked for again on each pass, since a handler may start or stop timers.
  // Advancing 100 ms with one timer due at 30 skips 30, delivers it, then skips the remaining 70.
  for (auto due = EventLoop::NextTimerDue(); due && *due <= end; due = EventLoop::NextTimerDue()) {
    // An already overdue timer gives a negative difference; the clamp keeps the clock from running
    // backwards.
    Skip(std::chrono::milliseconds(std::max<std::int64_t>(*due - FMonotonicMs, 0)));
    Forms::Application().DeliverDueTimers();
    ServeAllPaints();
  }
  Skip(std::chrono::milliseconds(end - FMonotonicMs));
  ServeAllPaints();
}

TAllocationFailure::TAllocationFailure(std::int64_t failAt) {
  Fault().Countdown = failAt;
  Fault().Failed = false;
}

TAllocationFailure::~TAllocationFailure() {
  Fault().Countdown = -1;
  Fault().Failed = false;
}

bool TAllocationFailure::Happened() const {
  return Fault().Failed;
}

bool AllocationAllowed() {
  // Draws on the same countdown as CountedGetMem but leaves Live alone; TrackAllocation adjusts
  // that.
  return Take();
}

void TrackAllocation(int delta) {
  Fault().Live += delta;
}

std::int64_t LiveAllocations() {
  return Fault().Live;
}

std::int64_t AllocationsMade() {
  return Fault().Made;
}

TTimerShortage::TTimerShortage() : FLimit(EventLoop::TimerLimit()) {
  // A limit equal to the current count leaves no room for another timer until the destructor
  // restores the old limit.
  EventLoop::SetTimerLimit(EventLoop::TimerCount());
}

TTimerShortage::~TTimerShortage() {
  EventLoop::SetTimerLimit(FLimit);
}

int PaintCount(const Controls::TControl& control) {
  return CountsOf(control).Paints();
}

int InvalidateCount(const Controls::TControl& control) {
  return CountsOf(control).Invalidates();
}

Backends::THeadlessBackend& UseHeadlessScreen() {
  auto screen = std::make_unique<Backends::THeadlessBackend>();
  // Taken before the move empties `screen`; the backend itself stays at the same address.
  Backends::THeadlessBackend& installed = *screen;
  Forms::Application().SetBackend(std::move(screen));
  Forms::Application().ClearTerminated();  // a quit of the run before does not carry over
  return installed;
}

}  // namespace Testing
