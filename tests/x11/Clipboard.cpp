// The desktop's clipboard through the window backend, for a test that uses it from outside the
// process (xclip). Texts are the platform's bytes, written in hexadecimal:
//   x11_clipboard set HEX      puts the text on the clipboard, prints "owned" and serves other
//                              programs' requests until SIGTERM; or prints "refused", status 1
//   x11_clipboard set-size N   the same for a text of N letters 'a'
//   x11_clipboard read         prints "text HEX" with the clipboard's text, or "none" and the
//                              reason the backend gives, if any, after ": "; then "ticks N MS",
//                              the ticks a timer of 100 ms had in the MS milliseconds the read
//                              waited
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vcl/EventLoop.hpp"
#include "vcl/Forms.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/X11Backend.hpp"

namespace {

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
  return bytes;
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  char two[3];
  for (char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
    hex += two;
  }
  return hex;
}

// Counts the ticks of a timer of the loop.
class TTicks : public System::TObject {
 public:
  void Tick(System::TObject* /*sender*/) { ++Count; }
  int Count = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  Forms::Application().SetBackend(std::make_unique<Backends::TX11Backend>());
  Forms::TScreen& screen = Forms::Screen();
  if ((command == "set" || command == "set-size") && argc == 3) {
    const std::string text =
        command == "set" ? FromHex(argv[2]) : std::string(std::stoul(argv[2]), 'a');
    const bool owned = screen.SetClipboardText(text);
    std::printf("%s\n", owned ? "owned" : "refused");
    std::fflush(stdout);
    if (owned)
      Forms::Application().Run();
    return owned ? 0 : 1;
  }
  if (command == "read" && argc == 2) {
    // The loop's other work goes on while the read waits.
    TTicks ticks;
    const EventLoop::TTimerHandle timer = EventLoop::AddTimer({&ticks, &TTicks::Tick});
    EventLoop::StartTimer(timer, 100);
    bool answered = false;
    const std::int64_t started = SysUtils::Clock().MonotonicMs();
    screen.ReadClipboardText([&](std::optional<std::string> text) {
      answered = true;
      const std::string fault = screen.ClipboardFault();
      if (text)
        std::printf("text %s\n", Hex(*text).c_str());
      else if (fault.empty())
        std::printf("none\n");
      else
        std::printf("none: %s\n", fault.c_str());
    });
    while (!answered && !Forms::Application().Terminated()) Forms::Application().HandleMessage();
    EventLoop::RemoveTimer(timer);
    std::printf("ticks %d %lld\n", ticks.Count,
                static_cast<long long>(SysUtils::Clock().MonotonicMs() - started));
    return answered ? 0 : 1;
  }
  std::fprintf(stderr, "usage: x11_clipboard set HEX | set-size N | read\n");
  return 2;
}
