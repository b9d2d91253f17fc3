#pragma once

#include <termios.h>

#include <string>

#include "backends/TerminalCapabilities.hpp"

namespace Backends {

// A terminal taken over for drawing: raw keys, the alternate screen, no cursor, the mouse
// reported where the terminal reports it, each in the terminal's own sequences. The terminal is
// given back as it was when this ends, and also when the process ends abnormally (an exception
// nobody caught, any signal whose default ends it) while it lives. A process in the background
// of the terminal waits, stopped, to be brought to the foreground before it takes the terminal.
// Nothing happens when `fd` is not a terminal.
class TTerminalSession {
 public:
  TTerminalSession(int fd, const TTerminalCapabilities& caps);
  ~TTerminalSession();
  TTerminalSession(const TTerminalSession&) = delete;
  TTerminalSession& operator=(const TTerminalSession&) = delete;

  bool Active() const { return FActive; }
  // For a stop: the terminal as it was, until Take has it again in the mode it is in by then
  // (a shell gives a job back the mode it stopped in).
  void GiveBack();
  void Take();

 private:
  int FFd;
  std::string FEnter;  // what takes the terminal over, written at each Take
  bool FActive = false;
  bool FHandlersInstalled = false;
};

}  // namespace Backends
