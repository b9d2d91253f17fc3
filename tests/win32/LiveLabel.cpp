// A label live in a real window, for a screenshot taken from outside the process. The clock
// stands at 10:41:50 until told to move; lines on standard input drive it:
//   tick   moves the clock 30 seconds on, so that the label's timer is due, and runs the
//          message loop until the system timer has fired and the label has been painted again
//   quit   ends the program
// After start-up and after every tick it prints, once the window shows the paint,
//   label LEFT TOP RIGHT BOTTOM TEXT
// with the label's bounds in screen pixels and the text it shows.
#include <windows.h>
#undef TextOut

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "Horlan.hpp"
#include "LiveClockForm.hpp"
#include "vcl/Forms.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Testing.hpp"
#include "vcl/Win32Backend.hpp"

namespace {

using namespace std::chrono_literals;

// Serves every paint pending and copies it to the window at once.
void Settle(HWND window) {
  for (int round = 0; round < 8 && Forms::Application().ServePaints() > 0; ++round) {
  }
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  GdiFlush();
}

void Report(HWND window, const Horlan::THorolan& label) {
  POINT topLeft{label.Left(), label.Top()};
  POINT bottomRight{label.Left() + label.Width(), label.Top() + label.Height()};
  ClientToScreen(window, &topLeft);
  ClientToScreen(window, &bottomRight);
  std::printf("label %ld %ld %ld %ld %s\n", topLeft.x, topLeft.y, bottomRight.x, bottomRight.y,
              label.GetText().c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  Testing::TManualClock clock(SysUtils::EncodeDate(2027, 3, 5) +
                              SysUtils::EncodeTime(10, 41, 50, 0));
  auto made = std::make_unique<Backends::TWin32Backend>();
  Backends::TWin32Backend& backend = *made;
  Forms::Application().SetBackend(std::move(made));

  Forms::TForm form(nullptr);
  auto* label = &FillLiveClockForm(form);
  form.Show();
  Settle(nullptr);
  HWND window = static_cast<HWND>(backend.WindowOf(form));
  if (window == nullptr) {
    std::fprintf(stderr, "LiveLabel: the form has no window\n");
    return 1;
  }
  Settle(window);
  Report(window, *label);

  for (std::string command; std::getline(std::cin, command) && command != "quit";) {
    if (command != "tick") {
      std::fprintf(stderr, "LiveLabel: unknown command '%s'\n", command.c_str());
      return 1;
    }
    clock.Skip(30s);
    const int paints = Testing::PaintCount(*label);
    for (int round = 0; round < 20 && Testing::PaintCount(*label) == paints; ++round) {
      Forms::Application().HandleMessage();
    }
    Settle(window);
    Report(window, *label);
  }
  return 0;
}
