#pragma once

#include <atomic>
#include <cstdint>

// The time zone as the clock knows it: a count of the changes it has been told of or has seen,
// so that a local time converted in one count holds while the count stays as it is.
namespace Platform {

// Seen by no other module, so that the library reads it directly, not through its table of
// addresses: a page more for every reading of the clock.
#if defined(__ELF__)
[[gnu::visibility("hidden")]] extern std::atomic<std::uint32_t> timeZoneChanges;
#else
extern std::atomic<std::uint32_t> timeZoneChanges;
#endif

// Read at every reading of the clock, so in line.
inline std::uint32_t TimeZoneChanges() noexcept {
  return timeZoneChanges.load(std::memory_order_acquire);
}

// Before a new second is converted: reads the zone again when it was said to have changed or TZ
// holds another value than at the last read, and returns the count the zone now stands at.
std::uint32_t RefreshTimeZone();

}  // namespace Platform
