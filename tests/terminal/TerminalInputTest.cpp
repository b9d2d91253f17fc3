#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "backends/TerminalInput.hpp"

namespace Backends {

// Events as a reader of a failure wants them.
void PrintTo(const TTypedByte& typed, std::ostream* out) {
  *out << "typed " << testing::PrintToString(typed.Byte);
}
void PrintTo(const TKeySequence& key, std::ostream* out) {
  *out << "key " << key.Key << " shift " << int{key.Shift};
}
void PrintTo(const TMouseReport& mouse, std::ostream* out) {
  *out << "mouse action " << static_cast<int>(mouse.Action) << " button "
       << static_cast<int>(mouse.Button) << " shift " << int{mouse.Shift} << " at " << mouse.Column
       << "," << mouse.Row;
}

}  // namespace Backends

namespace {

using Backends::TKeySequence;
using Backends::TMouseReport;
using Backends::TTerminalEvent;
using Backends::TTypedByte;
using EventLoop::TMouseAction;
using EventLoop::TMouseButton;

struct TCase {
  std::vector<std::string_view> reads;  // one read of the terminal each
  std::vector<TTerminalEvent> events;   // what all of them give
};

std::vector<TTerminalEvent> ParseAll(const std::vector<std::string_view>& reads) {
  Backends::TTerminalInputParser parser;
  std::vector<TTerminalEvent> events;
  for (std::string_view read : reads) {
    for (TTerminalEvent& event : parser.Parse(read)) events.push_back(event);
  }
  return events;
}

void ExpectEvents(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    std::string reads;
    for (std::string_view read : c.reads) reads += testing::PrintToString(std::string(read)) + " ";
    SCOPED_TRACE(reads);
    EXPECT_EQ(ParseAll(c.reads), c.events);
  }
}

constexpr EventLoop::TShiftState Shift = EventLoop::ssShift, Alt = EventLoop::ssAlt,
                                 Ctrl = EventLoop::ssCtrl;

TEST(TerminalInput, BytesThatAreKeysOfTheirOwnAreTypedAsTheyCome) {
  ExpectEvents({
      {{"h"}, {TTypedByte{'h'}}},
      {{"dt"}, {TTypedByte{'d'}, TTypedByte{'t'}}},
      {{"\x03\x1a\r\t\x7f"},
       {TTypedByte{'\x03'}, TTypedByte{'\x1a'}, TTypedByte{'\r'}, TTypedByte{'\t'},
        TTypedByte{'\x7f'}}},
      {{"\xe9"}, {TTypedByte{'\xe9'}}},
      // Esc alone in a read is the key: a terminal sends a sequence in one write.
      {{"\x1b"}, {TTypedByte{'\x1b'}}},
      // Esc before a character that starts no sequence and is no letter: two keys.
      {{"\x1b"
        "1"},
       {TTypedByte{'\x1b'}, TTypedByte{'1'}}},
      {{"\x1b "}, {TTypedByte{'\x1b'}, TTypedByte{' '}}},
      {{"\x1b\x1b"}, {TTypedByte{'\x1b'}, TTypedByte{'\x1b'}}},
  });
}

TEST(TerminalInput, EscWithALetterInOneReadIsAltWithThatLetter) {
  ExpectEvents({
      {{"\x1b"
        "f"},
       {TKeySequence{static_cast<EventLoop::TKey>('F'), Alt}}},
      {{"\x1b"
        "E"},
       {TKeySequence{static_cast<EventLoop::TKey>('E'), Alt}}},
      {{"\x1bz\x1b"
        "a"},
       {TKeySequence{static_cast<EventLoop::TKey>('Z'), Alt},
        TKeySequence{static_cast<EventLoop::TKey>('A'), Alt}}},
      // The letter in the next read: Esc was typed alone, then the letter.
      {{"\x1b", "f"}, {TTypedByte{'\x1b'}, TTypedByte{'f'}}},
      // Esc twice is two Escs, and the letter after them is typed.
      {{"\x1b\x1b"
        "f"},
       {TTypedByte{'\x1b'}, TTypedByte{'\x1b'}, TTypedByte{'f'}}},
  });
}

TEST(TerminalInput, KeySequencesGiveTheirKeysWithWhatIsHeld) {
  ExpectEvents({
      {{"\x1b[A"}, {TKeySequence{EventLoop::vkUp, 0}}},
      {{"\x1b[B"}, {TKeySequence{EventLoop::vkDown, 0}}},
      {{"\x1b[C"}, {TKeySequence{EventLoop::vkRight, 0}}},
      {{"\x1b[D"}, {TKeySequence{EventLoop::vkLeft, 0}}},
      {{"\x1b[H"}, {TKeySequence{EventLoop::vkHome, 0}}},
      {{"\x1b[F"}, {TKeySequence{EventLoop::vkEnd, 0}}},
      {{"\x1bOA"}, {TKeySequence{EventLoop::vkUp, 0}}},
      {{"\x1bOH"}, {TKeySequence{EventLoop::vkHome, 0}}},
      {{"\x1b[1~"}, {TKeySequence{EventLoop::vkHome, 0}}},
      {{"\x1b[7~"}, {TKeySequence{EventLoop::vkHome, 0}}},
      {{"\x1b[2~"}, {TKeySequence{EventLoop::vkInsert, 0}}},
      {{"\x1b[3~"}, {TKeySequence{EventLoop::vkDelete, 0}}},
      {{"\x1bOP"}, {TKeySequence{EventLoop::vkF1, 0}}},
      {{"\x1b[11~"}, {TKeySequence{EventLoop::vkF1, 0}}},
      {{"\x1b[4~"}, {TKeySequence{EventLoop::vkEnd, 0}}},
      {{"\x1b[8~"}, {TKeySequence{EventLoop::vkEnd, 0}}},
      {{"\x1b[5~"}, {TKeySequence{EventLoop::vkPageUp, 0}}},
      {{"\x1b[6~"}, {TKeySequence{EventLoop::vkPageDown, 0}}},
      {{"\x1b[Z"}, {TKeySequence{EventLoop::vkTab, Shift}}},
      // The modifier after the first number: 1 plus Shift 1, Alt 2, Ctrl 4.
      {{"\x1b[1;2C"}, {TKeySequence{EventLoop::vkRight, Shift}}},
      {{"\x1b[1;3A"}, {TKeySequence{EventLoop::vkUp, Alt}}},
      {{"\x1b[1;5B"}, {TKeySequence{EventLoop::vkDown, Ctrl}}},
      {{"\x1b[1;8D"}, {TKeySequence{EventLoop::vkLeft, Shift | Alt | Ctrl}}},
      {{"\x1b[5;5~"}, {TKeySequence{EventLoop::vkPageUp, Ctrl}}},
      {{"a\x1b[Bb"}, {TTypedByte{'a'}, TKeySequence{EventLoop::vkDown, 0}, TTypedByte{'b'}}},
  });
}

// SGR reports: the button code (wheel 64, move 32, Shift 4, Alt 8, Ctrl 16), then the cell
// from 1; `m` ends a release.
TEST(TerminalInput, MouseReportsGiveTheActionTheButtonAndTheCellFromZero) {
  ExpectEvents({
      {{"\x1b[<0;2;3M"}, {TMouseReport{TMouseAction::Down, TMouseButton::mbLeft, 0, 1, 2}}},
      {{"\x1b[<0;2;3m"}, {TMouseReport{TMouseAction::Up, TMouseButton::mbLeft, 0, 1, 2}}},
      {{"\x1b[<1;1;1M"}, {TMouseReport{TMouseAction::Down, TMouseButton::mbMiddle, 0, 0, 0}}},
      {{"\x1b[<2;80;24M"}, {TMouseReport{TMouseAction::Down, TMouseButton::mbRight, 0, 79, 23}}},
      {{"\x1b[<32;60;3M"}, {TMouseReport{TMouseAction::Move, TMouseButton::mbLeft, 0, 59, 2}}},
      {{"\x1b[<64;4;5M"}, {TMouseReport{TMouseAction::WheelUp, TMouseButton::mbLeft, 0, 3, 4}}},
      {{"\x1b[<65;4;5M"}, {TMouseReport{TMouseAction::WheelDown, TMouseButton::mbMiddle, 0, 3, 4}}},
      {{"\x1b[<20;1;1M"},
       {TMouseReport{TMouseAction::Down, TMouseButton::mbLeft, Shift | Ctrl, 0, 0}}},
      {{"\x1b[<8;1;1m"}, {TMouseReport{TMouseAction::Up, TMouseButton::mbLeft, Alt, 0, 0}}},
  });
}

// A sequence cut by a read is kept until the next read completes it; what is kept is no more
// than the start of one sequence.
TEST(TerminalInput, ASequenceCutByAReadIsReadWhenTheNextCompletesIt) {
  ExpectEvents({
      {{"\x1b[", "6~"}, {TKeySequence{EventLoop::vkPageDown, 0}}},
      {{"\x1b[1;", "3A"}, {TKeySequence{EventLoop::vkUp, Alt}}},
      {{"\x1bO", "D"}, {TKeySequence{EventLoop::vkLeft, 0}}},
      {{"\x1b[<0;2", ";3", "M"}, {TMouseReport{TMouseAction::Down, TMouseButton::mbLeft, 0, 1, 2}}},
      {{"q\x1b[", "Bw"}, {TTypedByte{'q'}, TKeySequence{EventLoop::vkDown, 0}, TTypedByte{'w'}}},
      // Esc at the end of a read is the key itself, and what follows is typed.
      {{"\x1b", "[A"}, {TTypedByte{'\x1b'}, TTypedByte{'['}, TTypedByte{'A'}}},
  });
  Backends::TTerminalInputParser parser;
  EXPECT_TRUE(parser.Parse("x\x1b[1;").size() == 1);
  EXPECT_EQ(parser.Pending(), "\x1b[1;");
  EXPECT_EQ(parser.Parse("5C"),
            (std::vector<TTerminalEvent>{TKeySequence{EventLoop::vkRight, Ctrl}}));
  EXPECT_EQ(parser.Pending(), "");
}

// A sequence with no meaning here is skipped whole, so that none of its bytes is taken for a
// key; one that never ends is dropped once it is longer than any sequence, and what comes after
// is read again.
TEST(TerminalInput, UnknownSequencesAndJunkGiveNoKeys) {
  const std::string endless = "\x1b[" + std::string(40, '1');
  ExpectEvents({
      {{"\x1b[15~q"}, {TTypedByte{'q'}}},  // a function key, then q
      {{"\x1bOSd"}, {TTypedByte{'d'}}},
      {{"\x1b[?1049h"}, {}},
      {{"\x1b[99X"}, {}},
      {{"\x1b[9~"}, {}},
      {{"\x1b[<0;1M"}, {}},  // a mouse report without its row
      {{"\x1b[<0;1;1;1M"}, {}},
      // What is no number counts as 0: a cell before the first, which no frame holds.
      {{"\x1b[<;;M"}, {TMouseReport{TMouseAction::Down, TMouseButton::mbLeft, 0, -1, -1}}},
      {{endless, "A"}, {TTypedByte{'A'}}},
      {{std::string_view(endless).substr(0, 20), std::string_view(endless).substr(20), "k"},
       {TTypedByte{'k'}}},
  });
  Backends::TTerminalInputParser parser;
  parser.Parse(std::string_view(endless).substr(0, Backends::LongestPendingSequence));
  EXPECT_EQ(parser.Pending().size(), Backends::LongestPendingSequence);
  parser.Parse("1");
  EXPECT_EQ(parser.Pending(), "");
}

}  // namespace

namespace {

using Backends::TPastedText;

// A paste comes whole as one event however the reads cut it, its bytes never taken for keys: a
// paste of form text typed as keys would run the designer's commands.
TEST(TerminalInput, APasteComesAsOneEventNeverAsKeys) {
  const std::string form = "object Label1: TLabel\r\n  Caption = 'q'\r\nend\r\n";
  const std::string pasted = "\x1b[200~" + form + "\x1b[201~";
  ExpectEvents({
      {{pasted}, {TPastedText{form}}},
      {{"a" + pasted + "b"}, {TTypedByte{'a'}, TPastedText{form}, TTypedByte{'b'}}},
      // Cut inside the start, the text, and every byte of the end.
      {{"\x1b[20", "0~ab", "c\x1b", "[", "2", "0", "1", "~", "\x1b[A"},
       {TPastedText{"abc"}, TKeySequence{EventLoop::vkUp, 0}}},
      // Esc and what looks like the start of the end inside are text; so is a paste's start.
      {{"\x1b[200~\x1b\x11\x1b[20\x1b[200~\x1b[201~"}, {TPastedText{"\x1b\x11\x1b[20\x1b[200~"}}},
      {{"\x1b[200~\x1b", "[202~\x1b[201~"}, {TPastedText{"\x1b[202~"}}},
      {{"\x1b[200~\x1b[201~"}, {TPastedText{""}}},
      // An end with no paste begun names no key.
      {{"\x1b[201~x"}, {TTypedByte{'x'}}},
  });
}

// Past what the parser holds, a paste is read to its end and comes cut short; one whose end
// never comes is held no further than that, and ends when the terminal's quiet says so.
TEST(TerminalInput, APasteIsHeldOnlyUpToItsLimit) {
  Backends::TTerminalInputParser parser(8);
  EXPECT_EQ(parser.Parse("\x1b[200~0123456"), std::vector<TTerminalEvent>{});
  EXPECT_EQ(parser.Parse("789abcdef\x1b[2"), std::vector<TTerminalEvent>{});
  EXPECT_EQ(parser.PastedSize(), 8u);
  EXPECT_EQ(parser.Parse("01~q"),
            (std::vector<TTerminalEvent>{TPastedText{"01234567", false}, TTypedByte{'q'}}));
  EXPECT_EQ(parser.Parse("\x1b[200~01234567\x1b[201~"),
            (std::vector<TTerminalEvent>{TPastedText{"01234567", true}}));

  EXPECT_TRUE(parser.Parse("\x1b[200~abc").empty());
  for (int i = 0; i < 1000; ++i) parser.Parse(std::string(4096, 'x'));
  EXPECT_TRUE(parser.Pasting());
  EXPECT_EQ(parser.PastedSize(), 8u);
  EXPECT_EQ(parser.Pending(), "");
  EXPECT_EQ(parser.EndPaste(), (std::vector<TTerminalEvent>{TPastedText{"abcxxxxx", false}}));
  EXPECT_FALSE(parser.Pasting());
  EXPECT_EQ(parser.Parse("\x1b[B"),
            (std::vector<TTerminalEvent>{TKeySequence{EventLoop::vkDown, 0}}));
  EXPECT_TRUE(parser.EndPaste().empty());
  // A quiet end of what was the start of the paste's end keeps it as text.
  parser.Parse("\x1b[200~ab\x1b[20");
  EXPECT_EQ(parser.EndPaste(), (std::vector<TTerminalEvent>{TPastedText{"ab\x1b[20", false}}));
}

// Keys reported with what is held (modifyOtherKeys' ESC [ 27 ; m ; code ~ and the
// ESC [ code ; m u form): Shift+Enter is a key of its own, every other the character it types.
TEST(TerminalInput, ModifiedKeysGiveShiftEnterAndTheCharacterTheyType) {
  const TKeySequence shiftEnter{EventLoop::vkReturn, Shift};
  ExpectEvents({
      {{"\x1b[27;2;13~"}, {shiftEnter}},
      {{"\x1b[13;2u"}, {shiftEnter}},
      {{"\x1b[27;6;13~"}, {TKeySequence{EventLoop::vkReturn, Shift | Ctrl}}},
      {{"\x1b[27;", "2;13~"}, {shiftEnter}},
      // Enter without Shift is Enter, as the terminal would have sent it.
      {{"\x1b[27;5;13~"}, {TTypedByte{'\r'}}},
      {{"\x1b[13u"}, {TTypedByte{'\r'}}},
      {{"\x1b[27;2;9~"}, {TKeySequence{EventLoop::vkTab, Shift}}},
      {{"\x1b[9;2u"}, {TKeySequence{EventLoop::vkTab, Shift}}},
      {{"\x1b[27;2;32~"}, {TTypedByte{' '}}},
      {{"\x1b[27;6;90~"}, {TTypedByte{'\x1a'}}},  // Ctrl+Shift+Z
      {{"\x1b[99;5u"}, {TTypedByte{'\x03'}}},
      {{"\x1b[27;3;102~"}, {TKeySequence{static_cast<EventLoop::TKey>('F'), Alt}}},
      {{"\x1b[27;2;233~"}, {}},  // past ASCII: nothing this terminal was asked for
      {{"\x1b[0;2u"}, {}},
      {{"\x1b[27;2~"}, {}},
  });
}

}  // namespace
