#pragma once

#include <cstdint>

#include "vcl/SysUtils.hpp"

// The platform's one source of time: wall-clock local time for Now, a monotonic count of
// milliseconds for timers. Tests put a manual clock in its place.
namespace Platform {

class TClockSource {
 public:
  virtual ~TClockSource() = default;
  virtual SysUtils::TDateTime LocalNow() = 0;
  virtual std::int64_t MonotonicMs() = 0;
};

// The clock in use: the system's, unless a test has put another in its place.
TClockSource& Clock();
// Installs `source`, or the system clock again when null.
void SetClock(TClockSource* source);
// The system's own clock; each build reads it in its own way.
TClockSource& SystemClock();

}  // namespace Platform
