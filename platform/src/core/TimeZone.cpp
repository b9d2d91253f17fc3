#include "core/TimeZone.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/Clock.hpp"
#include "vcl/SysUtils.hpp"

namespace Platform {

std::atomic<std::uint32_t> timeZoneChanges{0};

namespace {

// What the zone was last read from; the readers of new seconds share it, one at a time.
struct TZoneRead {
  std::mutex Lock;
  bool Done = false;
  std::uint32_t AtChange = 0;  // the count of changes when the zone was last read
  bool HadTZ = false;
  std::string TZ;
};

TZoneRead& LastRead() {
  static TZoneRead read;
  return read;
}

// Whether TZ holds another value than at the last read; a new value is kept.
bool TZChanged(TZoneRead& read) {
  const char* now = std::getenv("TZ");
  if (now == nullptr ? !read.HadTZ : read.HadTZ && read.TZ == now)
    return false;
  read.TZ = now != nullptr ? now : "";  // first, for it may run out of memory
  read.HadTZ = now != nullptr;
  return true;
}

}  // namespace

std::uint32_t RefreshTimeZone() {
  TZoneRead& read = LastRead();
  const std::lock_guard<std::mutex> hold(read.Lock);
  if (TZChanged(read))
    timeZoneChanges.fetch_add(1, std::memory_order_acq_rel);
  const std::uint32_t now = timeZoneChanges.load(std::memory_order_acquire);
  if (!read.Done || read.AtChange != now) {
    ReadTimeZone();
    read.Done = true;
    read.AtChange = now;
  }
  return now;
}

}  // namespace Platform

namespace SysUtils {

void TimeZoneChanged() noexcept {
  Platform::timeZoneChanges.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace SysUtils
