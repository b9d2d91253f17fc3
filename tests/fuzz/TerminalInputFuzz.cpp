// Feeds arbitrary bytes to the terminal's input parser, in reads of a size the first byte
// chooses. Whatever comes, the parser keeps no more than the start of one sequence and no more of
// a paste than its limit, gives no more events than it was given bytes, types only bytes it was
// given and in their order (or the character a key reported with what is held types), pastes
// only text it was given, names only keys there are, and reads every event it gives back to that
// same event from the bytes a terminal sends for it. Anything else ends the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "backends/TerminalInput.hpp"

namespace {

using Backends::TKeySequence;
using Backends::TMouseReport;
using Backends::TPastedText;

// Small, so that a paste past the limit is met as often as one within it.
constexpr std::size_t MostPasted = 16;
using Backends::TTerminalEvent;
using Backends::TTypedByte;

[[noreturn]] void Refuse(const char* what) {
  std::fprintf(stderr, "the input parser %s\n", what);
  std::abort();
}

// The sequence a terminal sends for a key: by its letter where it has one, else its number.
std::string KeyBytes(const TKeySequence& key) {
  // Alt with a letter: Esc and the letter, as a terminal sends a menu's access key.
  if (key.Key >= 'A' && key.Key <= 'Z') {
    if (key.Shift != EventLoop::ssAlt)
      Refuse("gave a letter as a key without Alt alone");
    return std::string("\x1b") + static_cast<char>(key.Key | 0x20);
  }
  // Shift+Enter as xterm's modifyOtherKeys reports it.
  if (key.Key == EventLoop::vkReturn) {
    if ((key.Shift & EventLoop::ssShift) == 0)
      Refuse("gave Enter as a key without Shift");
    return "\x1b[27;" + std::to_string(1 + key.Shift) + ";13~";
  }
  if (key.Key == EventLoop::vkTab) {
    if (key.Shift != EventLoop::ssShift)
      Refuse("gave Tab with other keys than Shift");
    return "\x1b[Z";
  }
  struct TSpelling {
    EventLoop::TKey Key;
    const char* Number;
    char Final;
  };
  constexpr TSpelling Spellings[] = {
      {EventLoop::vkUp, "1", 'A'},     {EventLoop::vkDown, "1", 'B'},
      {EventLoop::vkRight, "1", 'C'},  {EventLoop::vkLeft, "1", 'D'},
      {EventLoop::vkHome, "1", 'H'},   {EventLoop::vkEnd, "1", 'F'},
      {EventLoop::vkInsert, "2", '~'}, {EventLoop::vkDelete, "3", '~'},
      {EventLoop::vkPageUp, "5", '~'}, {EventLoop::vkPageDown, "6", '~'},
      {EventLoop::vkF1, "1", 'P'},     {EventLoop::vkF10, "21", '~'},
  };
  // The modifier is 1 and the keys held: Shift 1, Alt 2, Ctrl 4.
  for (const TSpelling& spelling : Spellings) {
    if (spelling.Key == key.Key)
      return std::string("\x1b[") + spelling.Number + ";" + std::to_string(1 + key.Shift) +
             spelling.Final;
  }
  Refuse("named a key there is no sequence for");
}

// An SGR report of what the mouse did.
std::string MouseBytes(const TMouseReport& mouse) {
  int code = ((mouse.Shift & EventLoop::ssShift) ? 4 : 0) |
             ((mouse.Shift & EventLoop::ssAlt) ? 8 : 0) |
             ((mouse.Shift & EventLoop::ssCtrl) ? 16 : 0);
  // The low two bits name the button: 0 left, 1 middle, 2 right, 3 left as well. The wheel
  // takes the lowest for its direction, so its button is what the other bit leaves.
  const int button = mouse.Button == EventLoop::TMouseButton::mbMiddle  ? 1
                     : mouse.Button == EventLoop::TMouseButton::mbRight ? 2
                                                                        : 0;
  if (mouse.Action == EventLoop::TMouseAction::WheelUp) {
    if (button == 1)
      Refuse("gave the wheel up with the middle button");
    code |= 64 | button;
  } else if (mouse.Action == EventLoop::TMouseAction::WheelDown) {
    if (button == 2)
      Refuse("gave the wheel down with the right button");
    code |= 64 | (button == 1 ? 1 : 3);
  } else {
    code |= button | (mouse.Action == EventLoop::TMouseAction::Move ? 32 : 0);
  }
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(mouse.Column + 1) + ";" +
         std::to_string(mouse.Row + 1) + (mouse.Action == EventLoop::TMouseAction::Up ? "m" : "M");
}

std::string BytesOf(const TTerminalEvent& event) {
  if (const auto* typed = std::get_if<TTypedByte>(&event))
    return std::string(1, typed->Byte);
  if (const auto* key = std::get_if<TKeySequence>(&event))
    return KeyBytes(*key);
  if (const auto* pasted = std::get_if<TPastedText>(&event))
    return "\x1b[200~" + pasted->Text + "\x1b[201~";
  return MouseBytes(std::get<TMouseReport>(event));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::size_t readSize = 1 + data[0] % 64;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  Backends::TTerminalInputParser parser(MostPasted);
  std::vector<TTerminalEvent> events;
  std::size_t typedFrom = 0;  // where in the input the next typed byte may be
  // A key reported with what is held (ESC [ 27 ; 2 ; 32 ~) types a byte the input need not hold.
  const bool reportsKeys = input.find("\x1b[") != std::string_view::npos;
  const auto heard = [&](std::vector<TTerminalEvent> read) {
    for (const TTerminalEvent& event : read) {
      if (const auto* typed = std::get_if<TTypedByte>(&event)) {
        const std::size_t found = input.find(typed->Byte, typedFrom);
        if (found != std::string_view::npos)
          typedFrom = found + 1;
        else if (!reportsKeys)
          Refuse("typed a byte it was not given, or out of order");
      } else if (const auto* pasted = std::get_if<TPastedText>(&event)) {
        if (pasted->Text.size() > MostPasted)
          Refuse("held more of a paste than its limit");
        if (input.find(pasted->Text) == std::string_view::npos)
          Refuse("pasted text it was not given");
      }
      events.push_back(event);
    }
  };
  for (std::size_t at = 0; at < input.size(); at += readSize) {
    heard(parser.Parse(input.substr(at, readSize)));
    const std::string_view pending = parser.Pending();
    if (pending.size() > Backends::LongestPendingSequence ||
        (!pending.empty() && pending[0] != '\x1b'))
      Refuse("kept more than the start of one sequence");
    if (parser.PastedSize() > MostPasted)
      Refuse("held more of a paste than its limit");
  }
  // The terminal falls quiet: a paste still open ends, and no other is open after.
  heard(parser.EndPaste());
  if (parser.Pasting())
    Refuse("kept a paste open past its end");
  if (events.size() > input.size())
    Refuse("gave more events than it was given bytes");
  if (input.find('\x1b') == std::string_view::npos && events.size() != input.size())
    Refuse("did not type each byte of an input without Esc");
  for (const TTerminalEvent& event : events) {
    // A paste cut short, or that held the end of a paste inside, is no paste a terminal sends.
    if (const auto* pasted = std::get_if<TPastedText>(&event); pasted != nullptr && !pasted->Whole)
      continue;
    Backends::TTerminalInputParser again(MostPasted);
    if (again.Parse(BytesOf(event)) != std::vector<TTerminalEvent>{event})
      Refuse("read the bytes of an event it gave as something else");
  }
  return 0;
}
