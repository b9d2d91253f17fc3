#include "backends/TerminalInput.hpp"

#include <span>

namespace Backends {

namespace {

constexpr char Esc = '\x1b';

// The keys that sequences name: by the letter that ends them (ESC [ A, ESC O A), or by the
// number before a closing `~` (ESC [ 3 ~).
struct TKeyCode {
  int Code;
  EventLoop::TKey Key;
};
constexpr TKeyCode FinalKeys[] = {{'A', EventLoop::vkUp},    {'B', EventLoop::vkDown},
                                  {'C', EventLoop::vkRight}, {'D', EventLoop::vkLeft},
                                  {'H', EventLoop::vkHome},  {'F', EventLoop::vkEnd},
                                  {'P', EventLoop::vkF1}};
constexpr TKeyCode NumberKeys[] = {{1, EventLoop::vkHome},   {7, EventLoop::vkHome},
                                   {2, EventLoop::vkInsert}, {3, EventLoop::vkDelete},
                                   {4, EventLoop::vkEnd},    {8, EventLoop::vkEnd},
                                   {5, EventLoop::vkPageUp}, {6, EventLoop::vkPageDown},
                                   {11, EventLoop::vkF1},    {21, EventLoop::vkF10}};

EventLoop::TKey KeyOf(std::span<const TKeyCode> keys, int code) {
  for (const TKeyCode& key : keys) {
    if (key.Code == code)
      return key.Key;
  }
  return EventLoop::vkNone;
}

// The keys held with a key, from the modifier number a terminal appends to its sequence.
EventLoop::TShiftState ShiftOfModifier(int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  EventLoop::TShiftState shift = 0;
  if (bits & 1)
    shift |= EventLoop::ssShift;
  if (bits & 2)
    shift |= EventLoop::ssAlt;
  if (bits & 4)
    shift |= EventLoop::ssCtrl;
  return shift;
}

// The numbers of a sequence's parameters, "1;5" as {1, 5}; what is no number counts as 0.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> numbers{0};
  for (char c : params) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// An SGR mouse report's parameters: the button and what is held with it, then the cell,
// counted from 1. A report without all three says nothing.
void ReadMouse(std::string_view params, bool released, std::vector<TTerminalEvent>& events) {
  const std::vector<int> numbers = Numbers(params);
  if (numbers.size() != 3)
    return;
  const int code = numbers[0];
  TMouseReport report;
  report.Column = numbers[1] - 1;
  report.Row = numbers[2] - 1;
  report.Shift = static_cast<EventLoop::TShiftState>(((code & 4) ? EventLoop::ssShift : 0) |
                                                     ((code & 8) ? EventLoop::ssAlt : 0) |
                                                     ((code & 16) ? EventLoop::ssCtrl : 0));
  if (code & 64) {
    report.Action =
        (code & 1) ? EventLoop::TMouseAction::WheelDown : EventLoop::TMouseAction::WheelUp;
  } else if (released) {
    report.Action = EventLoop::TMouseAction::Up;
  } else {
    report.Action = (code & 32) ? EventLoop::TMouseAction::Move : EventLoop::TMouseAction::Down;
  }
  constexpr EventLoop::TMouseButton Buttons[] = {
      EventLoop::TMouseButton::mbLeft, EventLoop::TMouseButton::mbMiddle,
      EventLoop::TMouseButton::mbRight, EventLoop::TMouseButton::mbLeft};
  report.Button = Buttons[code & 3];
  events.push_back(report);
}

// A control sequence (ESC [ params final): a key, Shift-Tab, a mouse report, or nothing.
void ReadControlSequence(std::string_view params, char final, std::vector<TTerminalEvent>& events) {
  if (!params.empty() && params[0] == '<' && (final == 'M' || final == 'm')) {
    ReadMouse(params.substr(1), final == 'm', events);
    return;
  }
  if (final == 'Z') {
    events.push_back(TKeySequence{EventLoop::vkTab, EventLoop::ssShift});
    return;
  }
  const std::vector<int> numbers = Numbers(params);
  const EventLoop::TShiftState shift = ShiftOfModifier(numbers.size() > 1 ? numbers[1] : 0);
  const EventLoop::TKey key =
      final == '~' ? KeyOf(NumberKeys, numbers[0]) : KeyOf(FinalKeys, final);
  if (key != EventLoop::vkNone)
    events.push_back(TKeySequence{key, shift});
}

}  // namespace

std::vector<TTerminalEvent> TTerminalInputParser::Parse(std::string_view bytes) {
  std::vector<TTerminalEvent> events;
  FPending.append(bytes);
  std::size_t used = 0;
  while (used < FPending.size()) {
    const std::size_t one = ReadOne(std::string_view(FPending).substr(used), events);
    if (one == 0)
      break;  // a sequence that the next read completes
    used += one;
  }
  FPending.erase(0, used);
  return events;
}

// Reads one key, key sequence or mouse report from the start of `bytes`; returns the bytes it
// took, 0 when the sequence is not complete yet.
std::size_t TTerminalInputParser::ReadOne(std::string_view bytes,
                                          std::vector<TTerminalEvent>& events) const {
  if (bytes[0] != Esc || bytes.size() == 1) {
    events.push_back(TTypedByte{bytes[0]});
    return 1;
  }
  const char introducer = bytes[1];
  if (introducer == '[') {
    for (std::size_t end = 2; end < bytes.size(); ++end) {
      const char c = bytes[end];
      if (c >= 0x40 && c <= 0x7E) {
        ReadControlSequence(bytes.substr(2, end - 2), c, events);
        return end + 1;
      }
    }
    return bytes.size() > LongestPendingSequence ? bytes.size() : 0;
  }
  if (introducer == 'O') {
    if (bytes.size() < 3)
      return 0;
    const EventLoop::TKey key = KeyOf(FinalKeys, bytes[2]);
    if (key != EventLoop::vkNone)
      events.push_back(TKeySequence{key, 0});
    return 3;
  }
  // Esc with a letter after it in one read is Alt with the letter, as a terminal sends it (a
  // menu's access key); with any other character, both keys as they were typed.
  const char upper = static_cast<char>(introducer & ~0x20);
  if (upper >= 'A' && upper <= 'Z') {
    events.push_back(TKeySequence{static_cast<EventLoop::TKey>(upper), EventLoop::ssAlt});
    return 2;
  }
  events.push_back(TTypedByte{Esc});
  events.push_back(TTypedByte{introducer});
  return 2;
}

}  // namespace Backends
