#pragma once

#include <cstdint>

#include "vcl/StdCtrls.hpp"
#include "vcl/SysUtils.hpp"

// What the terminal's tests put on their forms: a moment on 5 March 2027, and a plain label
// that shows what it was given.
inline SysUtils::TDateTime At(int hour, int minute, int second = 0) {
  return SysUtils::EncodeDate(2027, 3, 5) +
         SysUtils::EncodeTime(static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute),
                              static_cast<std::uint16_t>(second), 0);
}

class TFixedLabel : public StdCtrls::TCustomLabel {
 public:
  using TCustomLabel::TCustomLabel;
};
