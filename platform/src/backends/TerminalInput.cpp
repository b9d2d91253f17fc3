#include "backends/TerminalInput.hpp"

#include <span>

// GCC 12 takes the string of a paste inside the event variant for one read before it is made,
// wherever a vector of events grows: a known false warning of that compiler's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace Backends {

namespace {

constexpr char Esc = '\x1b';
// What a terminal sends around a paste, once asked to (DECSET 2004).
constexpr std::string_view PasteStart = "200";
constexpr std::string_view PasteEnd = "\x1b[201~";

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

// A key reported with what is held with it, as a terminal asked to tell modified keys apart
// sends it (ESC [ 27 ; modifier ; code ~, or ESC [ code ; modifier u): Shift+Enter as a key of
// its own, since Enter alone types '\r'; Shift-Tab and Alt with a letter as their sequences
// give them; every other key as the character it types, Ctrl with a letter as its control byte.
void ReadModifiedKey(int code, EventLoop::TShiftState shift, std::vector<TTerminalEvent>& events) {
  if (code <= 0 || code > 0x7F)
    return;  // no character of ASCII: no terminal reports those in these forms unasked
  if (code == '\r' && (shift & EventLoop::ssShift) != 0) {
    events.push_back(TKeySequence{EventLoop::vkReturn, shift});
    return;
  }
  if (code == '\t' && shift == EventLoop::ssShift) {
    events.push_back(TKeySequence{EventLoop::vkTab, EventLoop::ssShift});
    return;
  }
  char c = static_cast<char>(code);
  const char upper = static_cast<char>(c & ~0x20);
  const bool letter = upper >= 'A' && upper <= 'Z';
  if ((shift & EventLoop::ssCtrl) != 0 && (letter || (c >= '@' && c <= '_'))) {
    c = static_cast<char>(c & 0x1F);
  } else if ((shift & EventLoop::ssAlt) != 0 && letter) {
    events.push_back(TKeySequence{static_cast<EventLoop::TKey>(upper), EventLoop::ssAlt});
    return;
  }
  events.push_back(TTypedByte{c});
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
  if (!params.empty() && params[0] >= '0' && params[0] <= '9') {
    if (final == 'u') {
      ReadModifiedKey(numbers[0], ShiftOfModifier(numbers.size() > 1 ? numbers[1] : 0), events);
      return;
    }
    if (final == '~' && numbers.size() == 3 && numbers[0] == 27) {
      ReadModifiedKey(numbers[2], ShiftOfModifier(numbers[1]), events);
      return;
    }
  }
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
    const std::string_view rest = std::string_view(FPending).substr(used);
    const std::size_t one = FPasting ? ReadPasted(rest, events) : ReadOne(rest, events);
    if (one == 0)
      break;  // a sequence that the next read completes
    used += one;
  }
  FPending.erase(0, used);
  return events;
}

// The paste's bytes are kept as they come, up to the most the parser holds. Its end may be cut
// across reads: the part of it that the last bytes were is remembered, and kept as text when
// what follows shows it was none. Only the end's first byte is Esc, so a run without Esc is text.
std::size_t TTerminalInputParser::ReadPasted(std::string_view bytes,
                                             std::vector<TTerminalEvent>& events) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (FPasteEndMatched == 0) {
      const std::size_t esc = bytes.find(Esc, at);
      KeepPasted(
          bytes.substr(at, esc == std::string_view::npos ? std::string_view::npos : esc - at));
      if (esc == std::string_view::npos)
        return bytes.size();
      FPasteEndMatched = 1;
      at = esc + 1;
    } else if (bytes[at] == PasteEnd[FPasteEndMatched]) {
      ++at;
      if (++FPasteEndMatched == PasteEnd.size()) {
        events.push_back(TakePaste());
        return at;
      }
    } else {
      KeepPasted(PasteEnd.substr(0, FPasteEndMatched));
      FPasteEndMatched = 0;
    }
  }
  return at;
}

void TTerminalInputParser::KeepPasted(std::string_view bytes) {
  const std::size_t room = FMostPasted - FPaste.size();
  if (bytes.size() > room)
    FPasteWhole = false;
  FPaste.append(bytes.substr(0, room));
}

TPastedText TTerminalInputParser::TakePaste() {
  TPastedText pasted{std::move(FPaste), FPasteWhole};
  FPaste = std::string();
  FPasting = false;
  FPasteWhole = true;
  FPasteEndMatched = 0;
  return pasted;
}

std::vector<TTerminalEvent> TTerminalInputParser::EndPaste() {
  if (!FPasting)
    return {};
  // What looked like the start of the end is the paste's own.
  KeepPasted(PasteEnd.substr(0, FPasteEndMatched));
  FPasteWhole = false;
  return {TakePaste()};
}

// Reads one key, key sequence, mouse report or the start of a paste from the start of `bytes`;
// returns the bytes it took, 0 when the sequence is not complete yet.
std::size_t TTerminalInputParser::ReadOne(std::string_view bytes,
                                          std::vector<TTerminalEvent>& events) {
  if (bytes[0] != Esc || bytes.size() == 1) {
    events.push_back(TTypedByte{bytes[0]});
    return 1;
  }
  const char introducer = bytes[1];
  if (introducer == '[') {
    for (std::size_t end = 2; end < bytes.size(); ++end) {
      const char c = bytes[end];
      if (c >= 0x40 && c <= 0x7E) {
        if (c == '~' && bytes.substr(2, end - 2) == PasteStart) {
          FPasting = true;
          return end + 1;
        }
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
