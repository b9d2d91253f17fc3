#include "FakeClock.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Command.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Testing.hpp"

namespace Designer {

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
      "HOROLAN_FAKE_NOW: expected a local date and time such as 2027-03-05T14:07:00, found '" +
      text + "'";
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
  static std::unique_ptr<Testing::TManualClock> clock;
  clock = std::make_unique<Testing::TManualClock>(now);
}

}  // namespace Designer
