#pragma once

#include <cstdint>
#include <string>

#include "vcl/Backends.hpp"

namespace Backends {

// What the terminal named by TERM says it understands, from its terminfo entry: the strings the
// terminal backend writes to it, the styles and the colours it shows. A terminal with no entry,
// or one without cursor addressing (dumb), has none of them.
struct TTerminalCapabilities {
  std::string CursorAddress;  // cup, its row and column still to be filled in
  std::string Clear;          // clear: the screen blank, the cursor at the top left
  std::string ClearLine;      // el: from the cursor to the end of its line
  std::string HideCursor;     // civis
  std::string ShowCursor;     // cnorm
  std::string EnterScreen;    // smcup: the alternate screen
  std::string LeaveScreen;    // rmcup
  bool ReportsMouse = false;  // kmous: the terminal sends mouse reports
  // Whether attributes can be reset (sgr0), which any SGR sequence written starts with.
  bool Attributes = false;
  // Graphics::TFontStyles bits of the styles the terminal shows (bold, sitm, smul, smxx).
  std::uint8_t Styles = 0;
  bool Reverse = false;  // rev
  TTerminalColors Colors = TTerminalColors::None;

  bool Addressable() const { return !CursorAddress.empty(); }
  // The terminal's own sequence that puts the cursor at a cell, counted from 0, added to `out`.
  void AppendMoveTo(std::string& out, int column, int row) const;

  // What cup gives, as terminfo formats it, learnt once when the capabilities are read: the
  // text around the two numbers, which come in decimal from the first cell's number on. A move
  // is then put together here rather than formatted by terminfo each time; a cup of any other
  // shape is formatted by terminfo.
  struct TCursorForm {
    bool Known = false;
    bool RowFirst = true;
    int First = 0;  // the first cell's number: 1 where the top left is row 1, column 1
    std::string Before;
    std::string Between;
    std::string After;
  };
  TCursorForm CursorForm;
};

// The capabilities of the terminal that TERM names. NO_COLOR takes the colours away;
// COLORTERM=truecolor (or 24bit) gives a colour terminal 24-bit colour, which terminfo entries
// rarely say.
TTerminalCapabilities ReadTerminalCapabilities();

}  // namespace Backends
