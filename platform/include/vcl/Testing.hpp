#pragma once

#include <chrono>
#include <cstdint>

#include "vcl/Controls.hpp"
#include "vcl/SysUtils.hpp"

// Seams for tests: a clock that tests move by hand, a timer shortage on demand, and what the
// message loop did for each control.
namespace Testing {

// While it lives, `Now` and the timers read this clock instead of the system's.
class TManualClock {
 public:
  explicit TManualClock(SysUtils::TDateTime wallTime);
  ~TManualClock();
  TManualClock(const TManualClock&) = delete;
  TManualClock& operator=(const TManualClock&) = delete;

  // A step of the wall clock alone, as when the user or NTP sets it; timers do not move.
  void SetWallTime(SysUtils::TDateTime wallTime);
  SysUtils::TDateTime WallTime() const;
  std::int64_t MonotonicMs() const { return FMonotonicMs; }

  // Moves both clocks on. Each tick that falls due is delivered at its time, followed by the
  // paints it caused; the paints still pending at the end are served.
  void Advance(std::chrono::milliseconds span);
  // Moves both clocks on without delivering anything.
  void Skip(std::chrono::milliseconds span);

 private:
  std::int64_t FWallMs;  // milliseconds since 30 December 1899, local
  std::int64_t FMonotonicMs = 0;
};

// While it lives, the allocation numbered `failAt` from now (0: the next one) fails as if
// memory had run out; those before it succeed.
class TAllocationFailure {
 public:
  explicit TAllocationFailure(std::int64_t failAt);
  ~TAllocationFailure();
  TAllocationFailure(const TAllocationFailure&) = delete;
  TAllocationFailure& operator=(const TAllocationFailure&) = delete;
  bool Happened() const;
};

// For a test program's own operator new, so that a sweep reaches the standard library's
// allocations too: counts one allocation, false when this one is to fail.
bool AllocationAllowed();

// The next timer the platform is asked for cannot be had, as when the system has none left.
void FailNextTimerCreation();

int PaintCount(const Controls::TControl& control);
int InvalidateCount(const Controls::TControl& control);

}  // namespace Testing
