#pragma once

#include <cstdint>
#include <ctime>

#include "vcl/SysUtils.hpp"

// What each build's clock does in its own way.
namespace Platform {

// Reads the time zone again: TZ when it is set, the system's own setting otherwise.
void ReadTimeZone();
// Turns a second of the real-time clock into local time in the zone last read; false when the
// system cannot.
bool ToLocalTime(std::time_t second, std::tm& local);

// A reading of the system's real-time clock.
SysUtils::TLocalTimeCache::TReading RealTimeNow();

// The clock that the message loop's timers count in and that its waits sleep on: one that keeps
// counting through a suspend, so a tick that fell due meanwhile comes at once on resume.
std::int64_t MonotonicNowMs();

}  // namespace Platform
