#include "vcl/Testing.hpp"

#include <cmath>

#include "core/Clock.hpp"
#include "core/LocalTime.hpp"
#include "MemoryHook.hpp"
#include "loop/TimerQueue.hpp"
#include "vcl/Forms.hpp"

namespace Testing {

namespace {

// Paints that keep asking for more paints are served a bounded number of rounds per step.
constexpr int MaxPaintRounds = 16;

class TManualSource final : public Platform::TClockSource {
 public:
  explicit TManualSource(const TManualClock& clock) : clock_(clock) {}
  SysUtils::TDateTime LocalNow() override { return clock_.WallTime(); }
  std::int64_t MonotonicMs() override { return clock_.MonotonicMs(); }

 private:
  const TManualClock& clock_;
};

TManualSource* installed = nullptr;

// A zoned manual clock's readings go through the same conversion as the system clock's.
Platform::TLocalTimeCache zonedLocalTime;

void Install(const TManualClock& clock) {
  delete installed;
  installed = new TManualSource(clock);
  Platform::SetClock(installed);
  zonedLocalTime = {};
}

void ServeAllPaints() {
  for (int round = 0; round < MaxPaintRounds && Forms::Application().ServePaints() > 0; ++round) {
  }
}

}  // namespace

TManualClock::TManualClock(SysUtils::TDateTime wallTime)
    : FWallMs(std::llround(wallTime * SysUtils::MSecsPerDay)) {
  Install(*this);
}

TManualClock::TManualClock(TUtc instant) : FZoned(true), FWallMs(instant.unixMs) {
  Install(*this);
}

TManualClock::~TManualClock() {
  Platform::SetClock(nullptr);
  delete installed;
  installed = nullptr;
}

void TManualClock::SetWallTime(SysUtils::TDateTime wallTime) {
  FWallMs = std::llround(wallTime * SysUtils::MSecsPerDay);
}

void TManualClock::SetUtc(TUtc instant) {
  FZoned = true;
  FWallMs = instant.unixMs;
}

SysUtils::TDateTime TManualClock::WallTime() const {
  if (!FZoned)
    return static_cast<SysUtils::TDateTime>(FWallMs) / SysUtils::MSecsPerDay;
  const std::int64_t seconds = FWallMs >= 0 ? FWallMs / 1000 : (FWallMs - 999) / 1000;
  timespec reading{};
  reading.tv_sec = static_cast<time_t>(seconds);
  reading.tv_nsec = static_cast<long>(FWallMs - seconds * 1000) * 1'000'000;
  return zonedLocalTime.LocalTime(reading);
}

void TManualClock::Skip(std::chrono::milliseconds span) {
  FWallMs += span.count();
  FMonotonicMs += span.count();
}

void TManualClock::Advance(std::chrono::milliseconds span) {
  const std::int64_t end = FMonotonicMs + span.count();
  Platform::TTimerQueue& timers = Forms::Application().Timers();
  for (auto due = timers.NextDue(); due && *due <= end; due = timers.NextDue()) {
    Skip(std::chrono::milliseconds(std::max<std::int64_t>(*due - FMonotonicMs, 0)));
    Forms::Application().DeliverDueTimers();
    ServeAllPaints();
  }
  Skip(std::chrono::milliseconds(end - FMonotonicMs));
  ServeAllPaints();
}

TAllocationFailure::TAllocationFailure(std::int64_t failAt) {
  Platform::AllocationFault().countdown = failAt;
  Platform::AllocationFault().failed = false;
}

TAllocationFailure::~TAllocationFailure() {
  Platform::AllocationFault().countdown = -1;
  Platform::AllocationFault().failed = false;
}

bool TAllocationFailure::Happened() const {
  return Platform::AllocationFault().failed;
}

bool AllocationAllowed() {
  return Platform::TakeAllocation();
}

void TrackAllocation(int delta) {
  Platform::AllocationFault().live += delta;
}

std::int64_t LiveAllocations() {
  return Platform::AllocationFault().live;
}

void FailNextTimerCreation() {
  Forms::Application().Timers().FailNextAllocation();
}

int PaintCount(const Controls::TControl& control) {
  return Forms::Application().Counters(control).Paints;
}

int InvalidateCount(const Controls::TControl& control) {
  return Forms::Application().Counters(control).Invalidates;
}

}  // namespace Testing
