#pragma once

#include <cstdint>
#include <ctime>

// What each build's clock does in its own way.
namespace Platform {

// Reads the time zone again, for it may have changed since the last second, and turns a second
// of the real-time clock into local time; false when the system cannot.
bool ToLocalTime(std::time_t second, std::tm& local);

// The clock that the message loop's timers count in and that its waits sleep on: one that keeps
// counting through a suspend, so a tick that fell due meanwhile comes at once on resume.
std::int64_t MonotonicNowMs();

}  // namespace Platform
