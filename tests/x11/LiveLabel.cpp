// A label live in an X window, for a screenshot taken from outside the process. The clock
// stands at 10:41:50 until told to move; lines on standard input drive it:
//   tick   moves the clock 30 seconds on, so that the label's timer is due, and runs the
//          message loop until the label has been painted again and the server has shown it
//   quit   ends the program
// After start-up and after every tick it prints, once the window shows the paint,
//   label LEFT TOP RIGHT BOTTOM TEXT
// with the label's bounds in screen pixels and the text it shows, and then, for each area the
// backend copied to the window since the report before, on the window,
//   copied LEFT TOP RIGHT BOTTOM
// and a line "end".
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
#include "vcl/X11Backend.hpp"

namespace {

using namespace std::chrono_literals;

void Settle(Backends::TX11Backend& backend) {
  for (int round = 0; round < 8 && Forms::Application().ServePaints() > 0; ++round) {
  }
  backend.Sync();
}

void Report(Backends::TX11Backend& backend, const Forms::TForm& form,
            const Horlan::THorolan& label) {
  const int left = form.Left() + label.Left();
  const int top = form.Top() + label.Top();
  std::printf("label %d %d %d %d %s\n", left, top, left + label.Width(), top + label.Height(),
              label.GetText().c_str());
  for (const Types::TRect& rect : backend.TakeCopied())
    std::printf("copied %d %d %d %d\n", rect.Left, rect.Top, rect.Right, rect.Bottom);
  std::printf("end\n");
  std::fflush(stdout);
}

}  // namespace

int main() {
  Testing::TManualClock clock(SysUtils::EncodeDate(2027, 3, 5) +
                              SysUtils::EncodeTime(10, 41, 50, 0));
  auto made = std::make_unique<Backends::TX11Backend>();
  Backends::TX11Backend& backend = *made;
  Forms::Application().SetBackend(std::move(made));

  Forms::TForm form(nullptr);
  auto* label = &FillLiveClockForm(form);
  form.Show();
  Settle(backend);
  if (backend.WindowOf(form) == 0) {
    std::fprintf(stderr, "LiveLabel: the form has no window\n");
    return 1;
  }
  Report(backend, form, *label);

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
    Settle(backend);
    Report(backend, form, *label);
  }
  return 0;
}
