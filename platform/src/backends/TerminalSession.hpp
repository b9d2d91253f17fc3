#pragma once

#include <termios.h>

namespace Backends {

// A terminal taken over for drawing: raw keys, the alternate screen, no cursor. The terminal
// is given back as it was when this ends, and also when the process ends abnormally (an
// exception nobody caught, a fatal signal) while it lives. Nothing happens when `fd` is not a
// terminal.
class TTerminalSession {
 public:
  explicit TTerminalSession(int fd);
  ~TTerminalSession();
  TTerminalSession(const TTerminalSession&) = delete;
  TTerminalSession& operator=(const TTerminalSession&) = delete;

  bool Active() const { return FActive; }

 private:
  int FFd;
  bool FActive = false;
};

}  // namespace Backends
