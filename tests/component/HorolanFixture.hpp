#pragma once

#include <gtest/gtest.h>

#include "Horlan.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Testing.hpp"

namespace Horlan {

// Reads what the component keeps to itself: its last texts and its timer.
struct THorolanProbe {
  static const System::AnsiString& DateStr(const THorolan& label) { return label.FDateStr; }
  static const System::AnsiString& TimeStr(const THorolan& label) { return label.FTimeStr; }
  static ExtCtrls::TTimer* Timer(const THorolan& label) { return label.FTimer; }
};

}  // namespace Horlan

inline SysUtils::TDateTime At(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                              std::uint16_t hour, std::uint16_t minute, std::uint16_t second = 0) {
  return SysUtils::EncodeDate(year, month, day) + SysUtils::EncodeTime(hour, minute, second, 0);
}

// One label on a shown form, on a clock that stands at 5 March 2027, 14:07:00 until moved.
class HorolanTest : public testing::Test {
 protected:
  using Probe = Horlan::THorolanProbe;

  HorolanTest() {
    label = new Testing::TCounted<Horlan::THorolan>(&form);
    label->SetName("Horolan1");
    label->SetParent(&form);
  }

  void ShowAndSettle() {
    form.Show();
    clock.Advance(std::chrono::milliseconds(0));
  }

  std::string Shown() const { return screen.LastText(*label); }

  Testing::TManualClock clock{At(2027, 3, 5, 14, 7)};
  Forms::TApplication& app = Forms::Application();
  Backends::THeadlessBackend& screen = Testing::UseHeadlessScreen();
  Forms::TForm form{nullptr};
  Horlan::THorolan* label = nullptr;  // owned by the form
};
