#include "FakeClock.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Command.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// A wall clock that stands at one moment; the timers run on the system's own count, so a form
// ticks as it always does and finds its text the same each time.
class TStandingClock final : public SysUtils::TClockSource {
 public:
  explicit TStandingClock(SysUtils::TDateTime now) : FNow(now) {}
  SysUtils::TDateTime LocalNow() override { return FNow; }
  std::int64_t MonotonicMs() override { return SysUtils::SystemClock().MonotonicMs(); }

 private:
  SysUtils::TDateTime FNow;
};

}  // namespace

void InstallClockFromEnvironment() {
  const char* value = std::getenv("HOROLAN_FAKE_NOW");
  if (value == nullptr)
    return;
  const std::string text = value;
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int consumed = 0;
  const int fields = std::sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u%n", &year, &month, &day,
                                 &hour, &minute, &second, &consumed);
  const std::string expected =
      "HOROLAN_FAKE_NOW: expected a local date and time such as 2027-03-05T14:07:00, found " +
      SysUtils::Quoted(text);
  if (fields != 6 || static_cast<std::size_t>(consumed) != text.size()) {
    throw TInputError(expected);
  }
  SysUtils::TDateTime now = 0;
  try {
    now = SysUtils::EncodeDate(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                               static_cast<std::uint16_t>(day)) +
          SysUtils::EncodeTime(static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute),
                               static_cast<std::uint16_t>(second), 0);
  } catch (const std::exception&) {
    throw TInputError(expected);
  }
  // Lives for the rest of the run; the platform reads it for Now and for its timers.
  static std::unique_ptr<TStandingClock> clock;
  clock = std::make_unique<TStandingClock>(now);
  SysUtils::SetClock(clock.get());
}

}  // namespace Designer
