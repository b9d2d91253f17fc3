#include "core/Clock.hpp"

#include <chrono>

#include "core/TimeZone.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/System.hpp"

namespace SysUtils {

namespace {

std::atomic<TClockSource*> installed{nullptr};

// The system clock's conversion, shared by every thread that reads the clock.
constinit TLocalTimeCache systemLocalTime;

[[gnu::hot]] TDateTime SystemLocalNow() {
  return systemLocalTime.LocalTime(Platform::RealTimeNow());
}

class TSystemClock final : public TClockSource {
 public:
  TDateTime LocalNow() override { return SystemLocalNow(); }
  std::int64_t MonotonicMs() override { return Platform::MonotonicNowMs(); }
};

constinit TSystemClock systemClock;

}  // namespace

TClockSource& Clock() {
  TClockSource* source = installed.load(std::memory_order_acquire);
  return source != nullptr ? *source : systemClock;
}

void SetClock(TClockSource* source) {
  installed.store(source, std::memory_order_release);
}

TClockSource& SystemClock() {
  return systemClock;
}

}  // namespace SysUtils

namespace Platform {

// The first of the library's hot code as it is linked, aligned so that it starts a page: all
// that a tick runs here, from the loop's delivery to the clock's conversion, some 3.6 KiB, then
// lies in one page, where from any other start it would cross into a second.
[[gnu::hot, gnu::aligned(4096)]] std::int64_t MonotonicMs() {
  SysUtils::TClockSource* source = SysUtils::installed.load(std::memory_order_acquire);
  return source != nullptr ? source->MonotonicMs() : MonotonicNowMs();
}

[[gnu::hot]] bool RecentFields(SysUtils::TDateTime value,
                               SysUtils::TLocalTimeCache::TFields& fields, std::uint16_t& msec) {
  // Also what keeps the conversion to milliseconds within range; not a number fails it too.
  if (!WithinDays(value, 3.0e6))
    return false;
  return SysUtils::systemLocalTime.FieldsOf(ToWholeMs(value), fields, msec);
}

}  // namespace Platform

namespace SysUtils {

// The system clock is read here directly: this is the call every shown text makes.
[[gnu::hot]] TDateTime Now() {
  TClockSource* source = installed.load(std::memory_order_acquire);
  return source != nullptr ? source->LocalNow() : SystemLocalNow();
}

namespace {

// A moment in whole milliseconds since 30 December 1899 local as a date-time value: its day, and
// its time of day in one division, as EncodeDate and EncodeTime make them, so that a reading
// equals the value encoded from its own fields to the last bit and never lies beyond a reading
// of the system's taken after it.
[[gnu::hot]] TDateTime FromWholeMs(std::int64_t ms) {
  const std::int64_t day = ms >= 0 ? ms / MSecsPerDay : -((-ms + MSecsPerDay - 1) / MSecsPerDay);
  return static_cast<TDateTime>(day) + static_cast<TDateTime>(ms - day * MSecsPerDay) /
                                           Platform::InCode(static_cast<double>(MSecsPerDay));
}

}  // namespace

[[gnu::hot]] TDateTime TLocalTimeCache::LocalTime(const TReading& reading) {
  const std::int64_t ms = reading.Nanoseconds / 1'000'000;
  const std::uint32_t sequence = FSequence.load(std::memory_order_acquire);
  if ((sequence & 1) == 0 && FSecond.load(std::memory_order_relaxed) == reading.Seconds &&
      FZone.load(std::memory_order_relaxed) == Platform::TimeZoneChanges()) {
    const std::int64_t start = FStartMs.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (FSequence.load(std::memory_order_relaxed) == sequence)
      return FromWholeMs(start + ms);
  }
  return FromWholeMs(ConvertSecond(reading.Seconds) + ms);
}

namespace {

[[gnu::hot]] std::uint64_t Pack(const TLocalTimeCache::TFields& f) {
  return static_cast<std::uint64_t>(f.Year) | static_cast<std::uint64_t>(f.Month) << 16 |
         static_cast<std::uint64_t>(f.Day) << 24 | static_cast<std::uint64_t>(f.Hour) << 32 |
         static_cast<std::uint64_t>(f.Minute) << 40 | static_cast<std::uint64_t>(f.Second) << 48;
}

TLocalTimeCache::TFields Unpack(std::uint64_t p) {
  auto field = [p](int shift, std::uint64_t mask) {
    return static_cast<std::uint16_t>(p >> shift & mask);
  };
  return {field(0, 0xffff), field(16, 0xff), field(24, 0xff),
          field(32, 0xff),  field(40, 0xff), field(48, 0xff)};
}

}  // namespace

[[gnu::hot]] bool TLocalTimeCache::FieldsOf(std::int64_t localMs, TFields& fields,
                                            std::uint16_t& msec) const {
  const std::uint32_t sequence = FSequence.load(std::memory_order_acquire);
  // Counted without a sign, a moment before the second is as far out as one long after it.
  const std::uint64_t into = static_cast<std::uint64_t>(localMs) -
                             static_cast<std::uint64_t>(FStartMs.load(std::memory_order_relaxed));
  if ((sequence & 1) != 0 || into >= 1000)
    return false;
  const std::uint64_t packed = FFields.load(std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
  if (FSequence.load(std::memory_order_relaxed) != sequence)
    return false;
  fields = Unpack(packed);
  msec = static_cast<std::uint16_t>(into);
  return true;
}

[[gnu::hot]] std::int64_t TLocalTimeCache::ConvertSecond(std::int64_t second) {
  const std::uint32_t zone = Platform::RefreshTimeZone();
  std::tm local{};
  if (!Platform::ToLocalTime(static_cast<std::time_t>(second), local) || local.tm_year + 1900 < 1 ||
      local.tm_year + 1900 > 9999) {
    throw System::EConvertError("The system clock cannot be read as a local time");
  }
  // A leap second shows as the second before it.
  const TFields fields{static_cast<std::uint16_t>(local.tm_year + 1900),
                       static_cast<std::uint16_t>(local.tm_mon + 1),
                       static_cast<std::uint16_t>(local.tm_mday),
                       static_cast<std::uint16_t>(local.tm_hour),
                       static_cast<std::uint16_t>(local.tm_min),
                       static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec)};
  // Worked out here rather than through EncodeDate and EncodeTime: fewer places of the library
  // to bring in at the first reading of a second, when the caches are cold.
  using namespace std::chrono;
  const std::int64_t days =
      (sys_days(year{fields.Year} / fields.Month / fields.Day) - Platform::DateTimeEpoch).count();
  const std::int64_t startMs =
      days * MSecsPerDay + ((fields.Hour * 60LL + fields.Minute) * 60 + fields.Second) * 1000;
  // Kept for the readings that follow, unless another thread is keeping its own just now.
  std::uint32_t sequence = FSequence.load(std::memory_order_relaxed);
  if ((sequence & 1) == 0 &&
      FSequence.compare_exchange_strong(sequence, sequence + 1, std::memory_order_relaxed)) {
    std::atomic_thread_fence(std::memory_order_release);
    FSecond.store(second, std::memory_order_relaxed);
    FZone.store(zone, std::memory_order_relaxed);
    FStartMs.store(startMs, std::memory_order_relaxed);
    FFields.store(Pack(fields), std::memory_order_relaxed);
    FSequence.store(sequence + 2, std::memory_order_release);
  }
  return startMs;
}

}  // namespace SysUtils
