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

// Text the user pasted into the terminal, which a terminal asked to (bracketed paste) sends
// between ESC [ 200 ~ and ESC [ 201 ~, so that it is never taken for keys. Not whole when the
// paste was longer than the parser holds, or its end never came: Text is only its start then.
struct TPastedText {
  std::string Text;
  bool Whole = true;
  friend bool operator==(const TPastedText&, const TPastedText&) = default;
};

using TTerminalEvent = std::variant<TTypedByte, TKeySequence, TMouseReport, TPastedText>;

// The longest start of a sequence kept for the next read; anything longer is no sequence this
// parser knows, and is dropped whole.
constexpr std::size_t LongestPendingSequence = 32;

// The most of one paste the parser holds: as much as a form file may hold, the largest text a
// paste is of use for. What comes past it is read to the paste's end and dropped.
constexpr std::size_t MostPastedBytes = 64u << 20;

// Turns the terminal's bytes into events, read by read. A read may end inside a sequence: its
// start is kept until the next read completes it. An Esc at the very end of a read is the key
// itself, since a terminal sends a sequence in one write. A sequence with no meaning here is
// skipped whole, so that its letters are not taken for keys. A paste is read to its end however
// many reads it takes, and comes as one event.
class TTerminalInputParser {
 public:
  explicit TTerminalInputParser(std::size_t mostPasted = MostPastedBytes)
      : FMostPasted(mostPasted) {}

  // The events that `bytes`, after what the reads before left pending, complete, in order.
  std::vector<TTerminalEvent> Parse(std::string_view bytes);
  // The start of a sequence still waiting for its end.
  std::string_view Pending() const { return FPending; }
  // Whether a paste has begun and not ended, and how much of it is held.
  bool Pasting() const { return FPasting; }
  std::size_t PastedSize() const { return FPaste.size(); }
  // Ends a paste whose end did not come (a terminal sends a paste in one burst, so a quiet
  // while means it never will): what was held comes as a paste that is not whole, and what is
  // read next is keys again. Nothing when no paste has begun.
  std::vector<TTerminalEvent> EndPaste();

 private:
  std::size_t ReadOne(std::string_view bytes, std::vector<TTerminalEvent>& events);
  std::size_t ReadPasted(std::string_view bytes, std::vector<TTerminalEvent>& events);
  void KeepPasted(std::string_view bytes);
  TPastedText TakePaste();

  std::size_t FMostPasted;
  std::string FPending;
  bool FPasting = false;
  std::string FPaste;
  bool FPasteWhole = true;
  std::size_t FPasteEndMatched = 0;  // how much of the paste's end the last bytes were
};

}  // namespace Backends
