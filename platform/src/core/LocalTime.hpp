#pragma once

#include <time.h>

#include <cstdint>

#include "vcl/SysUtils.hpp"

namespace Platform {

// Turns system-clock readings into local date-time values. Reading the time zone and
// converting to local time are costly, so they are done once per second of the system clock:
// readings within the same second share that second's local time and add their own fraction.
// A change of the zone thus shows within a second, and a daylight-saving transition, which
// always falls on a whole second, shows at once. A clock stepped back or forward is simply
// another second.
class TLocalTimeCache {
 public:
  SysUtils::TDateTime LocalTime(const timespec& reading);

 private:
  bool FValid = false;
  time_t FSecond = 0;
  SysUtils::TDateTime FSecondStart = 0;  // local date-time at the start of FSecond
};

}  // namespace Platform
