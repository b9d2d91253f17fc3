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

TClockSource& Clock();
// Installs `source`, or the system clock again when null.
void SetClock(TClockSource* source);

}  // namespace Platform
