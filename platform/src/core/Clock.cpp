#include "core/Clock.hpp"

#include "core/TimeZone.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/System.hpp"

namespace SysUtils {

namespace {

std::atomic<TClockSource*> installed{nullptr};

// The system clock's conversion, shared by every thread that reads the clock.
constinit TLocalTimeCache systemLocalTime;

TDateTime SystemLocalNow() {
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

// The system clock is read here directly: this is the call every shown text makes.
TDateTime Now() {
  TClockSource* source = installed.load(std::memory_order_acquire);
  return source != nullptr ? source->LocalNow() : SystemLocalNow();
}

TDateTime TLocalTimeCache::LocalTime(const TReading& reading) {
  const TDateTime fraction = static_cast<TDateTime>(reading.Nanoseconds / 1'000'000) / MSecsPerDay;
  const std::uint32_t sequence = FSequence.load(std::memory_order_acquire);
  if ((sequence & 1) == 0 && FSecond.load(std::memory_order_relaxed) == reading.Seconds &&
      FZone.load(std::memory_order_relaxed) == Platform::TimeZoneChanges()) {
    const TDateTime start = FSecondStart.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (FSequence.load(std::memory_order_relaxed) == sequence)
      return start + fraction;
  }
  return ConvertSecond(reading.Seconds) + fraction;
}

TDateTime TLocalTimeCache::ConvertSecond(std::int64_t second) {
  const std::uint32_t zone = Platform::RefreshTimeZone();
  std::tm local{};
  if (!Platform::ToLocalTime(static_cast<std::time_t>(second), local)) {
    throw System::EConvertError("The system clock cannot be read as a local time");
  }
  // A leap second shows as the second before it.
  const TDateTime start =
      EncodeDate(static_cast<std::uint16_t>(local.tm_year + 1900),
                 static_cast<std::uint16_t>(local.tm_mon + 1),
                 static_cast<std::uint16_t>(local.tm_mday)) +
      EncodeTime(static_cast<std::uint16_t>(local.tm_hour),
                 static_cast<std::uint16_t>(local.tm_min),
                 static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec), 0);
  // Kept for the readings that follow, unless another thread is keeping its own just now.
  std::uint32_t sequence = FSequence.load(std::memory_order_relaxed);
  if ((sequence & 1) == 0 &&
      FSequence.compare_exchange_strong(sequence, sequence + 1, std::memory_order_relaxed)) {
    std::atomic_thread_fence(std::memory_order_release);
    FSecond.store(second, std::memory_order_relaxed);
    FZone.store(zone, std::memory_order_relaxed);
    FSecondStart.store(start, std::memory_order_relaxed);
    FSequence.store(sequence + 2, std::memory_order_release);
  }
  return start;
}

}  // namespace SysUtils
