// A form with one clock, built in code and shown live: `q` or Esc quits.
#include <cstdio>
#include <exception>

#include "Horlan.hpp"
#include "LiveForm.hpp"
#include "vcl/Forms.hpp"

int main() {
  try {
    Forms::TForm form(nullptr);
    form.SetCaption("Clock");
    form.SetBounds(0, 0, 320, 64);
    auto* label = new Horlan::THorolan(&form);
    label->SetName("Horolan1");
    label->SetBounds(16, 16, 65, 17);
    label->SetParent(&form);
    return Designer::RunLive(form, nullptr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "live_clock_demo: %s\n", error.what());
    return 1;
  }
}
