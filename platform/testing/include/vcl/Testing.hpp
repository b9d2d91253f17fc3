#pragma once

#include <chrono>
#include <cstdint>

#include "vcl/Controls.hpp"
#include "vcl/SysUtils.hpp"

// Seams for tests: a clock that tests move by hand, a timer shortage on demand, and what the
// message loop did for each control.
namespace Testing {

// While it lives, `Now` and the timers read this clock instead of the system's. It either
// stands at a local wall time given directly, or models the system clock itself: an instant in
// UTC that `Now` turns into local time through the time zone (TZ), as it does the real clock's,
// daylight saving and changes of zone included.
class TManualClock {
 public:
  explicit TManualClock(SysUtils::TDateTime wallTime);
  struct TUtc {
    std::int64_t unixMs;  // milliseconds since 1970-01-01 00:00 UTC
  };
  explicit TManualClock(TUtc instant);
  ~TManualClock();
  TManualClock(const TManualClock&) = delete;
  TManualClock& operator=(const TManualClock&) = delete;

  // A step of the wall clock alone, as when the user or NTP sets it; timers do not move.
  void SetWallTime(SysUtils::TDateTime wallTime);
  void SetUtc(TUtc instant);
  SysUtils::TDateTime WallTime() const;
  std::int64_t UnixMs() const { return FWallMs; }  // for a clock that models the system's
  std::int64_t MonotonicMs() const { return FMonotonicMs; }

  // Moves both clocks on. Each tick that falls due is delivered at its time, followed by the
  // paints it caused; the paints still pending at the end are served.
  void Advance(std::chrono::milliseconds span);
  // Moves both clocks on without delivering anything.
  void Skip(std::chrono::milliseconds span);

 private:
  bool FZoned = false;
  std::int64_t FWallMs;  // since 30 December 1899 local, or since 1970 UTC when zoned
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
// Blocks in use: the memory manager's, and those a test program's operator new reports here.
void TrackAllocation(int delta);
std::int64_t LiveAllocations();

// The next timer the platform is asked for cannot be had, as when the system has none left.
void FailNextTimerCreation();

int PaintCount(const Controls::TControl& control);
int InvalidateCount(const Controls::TControl& control);

}  // namespace Testing
