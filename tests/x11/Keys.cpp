// The keys a form is given on the X display, one line each, for a test that types them with
// xdotool while it changes the keyboard's layout:
//   press HEX          a character, in the platform's text (Windows-1252)
//   down KEY SHIFT     a key that types none: its TKey code and shift state, in decimal
// It prints "shown" once its window "Keys" is up and runs until SIGTERM.
#include <cstdio>
#include <memory>

#include "vcl/Forms.hpp"
#include "vcl/X11Backend.hpp"

int main() {
  Forms::Application().SetBackend(std::make_unique<Backends::TX11Backend>());
  Forms::TForm form(nullptr);
  form.SetText("Keys");
  form.SetBounds(0, 0, 200, 100);
  form.SetOnKeyPress([](Controls::TControl& /*sender*/, char& key) {
    std::printf("press %02x\n", static_cast<unsigned char>(key));
    std::fflush(stdout);
  });
  form.SetOnKeyDown(
      [](Controls::TControl& /*sender*/, EventLoop::TKey& key, EventLoop::TShiftState shift) {
        std::printf("down %d %d\n", static_cast<int>(key), static_cast<int>(shift));
        std::fflush(stdout);
      });
  form.Show();
  Forms::Application().SetActiveForm(&form);
  std::printf("shown\n");
  std::fflush(stdout);
  Forms::Application().Run();
  return 0;
}
