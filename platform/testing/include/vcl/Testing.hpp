#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "vcl/Backends.hpp"
#include "vcl/Controls.hpp"
#include "vcl/SysUtils.hpp"

// What tests and benchmarks need of the platform beyond its own interface: a clock they move by
// hand, memory and timers that run out on demand, and controls that count what the message loop
// did for them. Only test programs and benchmarks link this library.
namespace Testing {

// While it lives, `Now` and the timers read this clock instead of the system's. It either
// stands at a local wall time given directly, or models the system clock itself: an instant in
// UTC that `Now` turns into local time through the time zone (TZ), as it does the real clock's,
// daylight saving and changes of zone included.
class TManualClock final : public SysUtils::TClockSource {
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
  SysUtils::TDateTime WallTime();
  std::int64_t UnixMs() const { return FWallMs; }  // for a clock that models the system's
  std::int64_t MonotonicMs() override { return FMonotonicMs; }
  SysUtils::TDateTime LocalNow() override { return WallTime(); }

  // Moves both clocks on. Each tick that falls due is delivered at its time, followed by the
  // paints it caused; the paints still pending at the end are served.
  void Advance(std::chrono::milliseconds span);
  // Moves both clocks on without delivering anything.
  void Skip(std::chrono::milliseconds span);

 private:
  bool FZoned = false;
  std::int64_t FWallMs;  // since 30 December 1899 local, or since 1970 UTC when zoned
  std::int64_t FMonotonicMs = 0;
  SysUtils::TLocalTimeCache FLocalTime;  // a zoned clock's own conversion, fresh for each clock
};

// While it lives, the allocation numbered `failAt` from now (0: the next one) fails as if
// memory had run out; those before it succeed. It counts the platform's memory manager and
// every allocation that a test program's operator new reports through AllocationAllowed.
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
// Every allocation let through so far, of both kinds: what a stretch of work costs in
// allocations is the difference of two readings.
std::int64_t AllocationsMade();

// While it lives, the message loop has no timer left to give, as when the system has none.
class TTimerShortage {
 public:
  TTimerShortage();
  ~TTimerShortage();
  TTimerShortage(const TTimerShortage&) = delete;
  TTimerShortage& operator=(const TTimerShortage&) = delete;

 private:
  std::size_t FLimit;
};

// What the message loop did for a control: the paints it asked for and the paints it got.
class TPaintCounts {
 public:
  int Invalidates() const { return FInvalidates; }
  int Paints() const { return FPaints; }

 protected:
  ~TPaintCounts() = default;
  int FInvalidates = 0;
  int FPaints = 0;
};

// A control of class T that counts its invalidations and paints; in every other way it is a T,
// of T's class, streamed as a T.
template <class T>
class TCounted final : public T, public TPaintCounts {
 public:
  using T::T;
  void Invalidate() override {
    ++FInvalidates;
    T::Invalidate();
  }

 protected:
  void Paint() override {
    ++FPaints;
    T::Paint();
  }
};

// The counts of a control made as a TCounted; a test fails when it was not.
int PaintCount(const Controls::TControl& control);
int InvalidateCount(const Controls::TControl& control);

// Puts the application on a fresh headless screen, which keeps the drawing of each paint, as a
// new run (one that an earlier Terminate ended no longer counts as ended), and returns it.
Backends::THeadlessBackend& UseHeadlessScreen();

}  // namespace Testing
