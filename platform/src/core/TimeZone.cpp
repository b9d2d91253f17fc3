#include "core/TimeZone.hpp"

#include <atomic>
#include <thread>

#include "core/Clock.hpp"
#include "core/TZVariable.hpp"
#include "vcl/SysUtils.hpp"

namespace Platform {

std::atomic<std::uint32_t> timeZoneChanges{0};

namespace {

// What the zone was last read from. The readers of new seconds share it one at a time: one that
// finds another inside waits for it, as long as a read of the zone takes. A flag rather than a
// mutex, so that the first reading of a second calls nothing more of the system than it must.
struct TZoneRead {
  std::atomic_flag Busy;
  bool Done = false;
  std::uint32_t AtChange = 0;  // the count of changes when the zone was last read
  TTZVariable TZ;
};

// Made at its first use: its text of TZ is no constant that every compiler can build before
// the program starts.
TZoneRead& LastRead() {
  static TZoneRead read;
  return read;
}

class TTurn {
 public:
  explicit TTurn(std::atomic_flag& busy) : FBusy(busy) {
    while (FBusy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  ~TTurn() { FBusy.clear(std::memory_order_release); }
  TTurn(const TTurn&) = delete;
  TTurn& operator=(const TTurn&) = delete;

 private:
  std::atomic_flag& FBusy;
};

}  // namespace

[[gnu::hot]] std::uint32_t RefreshTimeZone() {
  TZoneRead& read = LastRead();
  const TTurn turn(read.Busy);
  if (read.TZ.Changed())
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
