#pragma once

#include <cstdint>

namespace SysUtils {

// Days since 30 December 1899, local time; the fraction is the time of day.
using TDateTime = double;

constexpr std::int64_t MSecsPerDay = 24LL * 60 * 60 * 1000;

// The current local date and time. A change of the time zone shows within a second.
TDateTime Now();

void DecodeDate(TDateTime value, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);
void DecodeTime(TDateTime value, std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
                std::uint16_t& msec);

// Raise EConvertError for a date or time that does not exist.
TDateTime EncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);
TDateTime EncodeTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                     std::uint16_t msec);

}  // namespace SysUtils
