#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vcl/EventLoop.hpp"

// What a terminal's input means: the bytes it sends turned into keys and mouse reports, with no
// knowledge of what is shown or who hears them.
namespace Backends {

// A byte that is a key of its own: a character, Esc ('\x1b'), Ctrl with a letter.
struct TTypedByte {
  char Byte = 0;
  friend bool operator==(const TTypedByte&, const TTypedByte&) = default;
};

// A key that types no character, named by a sequence, with what is held with it.
struct TKeySequence {
  EventLoop::TKey Key = EventLoop::vkNone;
  EventLoop::TShiftState Shift = 0;
  friend bool operator==(const TKeySequence&, const TKeySequence&) = default;
};

// An SGR mouse report: what the mouse did and at which cell of the terminal, counted from 0.
struct TMouseReport {
  EventLoop::TMouseAction Action = EventLoop::TMouseAction::Move;
  EventLoop::TMouseButton Button = EventLoop::TMouseButton::mbLeft;
  EventLoop::TShiftState Shift = 0;
  int Column = 0;
  int Row = 0;
  friend bool operator==(const TMouseReport&, const TMouseReport&) = default;
};

using TTerminalEvent = std::variant<TTypedByte, TKeySequence, TMouseReport>;

// The longest start of a sequence kept for the next read; anything longer is no sequence this
// parser knows, and is dropped whole.
constexpr std::size_t LongestPendingSequence = 32;

// Turns the terminal's bytes into events, read by read. A read may end inside a sequence: its
// start is kept until the next read completes it. An Esc at the very end of a read is the key
// itself, since a terminal sends a sequence in one write. A sequence with no meaning here is
// skipped whole, so that its letters are not taken for keys.
class TTerminalInputParser {
 public:
  // The events that `bytes`, after what the reads before left pending, complete, in order.
  std::vector<TTerminalEvent> Parse(std::string_view bytes);
  // The start of a sequence still waiting for its end.
  std::string_view Pending() const { return FPending; }

 private:
  std::size_t ReadOne(std::string_view bytes, std::vector<TTerminalEvent>& events) const;

  std::string FPending;
};

}  // namespace Backends
