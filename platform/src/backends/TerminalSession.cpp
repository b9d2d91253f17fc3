#include "backends/TerminalSession.hpp"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <string>

namespace Backends {

namespace {

// The mouse's presses, drags and releases as SGR reports, on terminals that report the mouse.
constexpr char MouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char MouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr char AttributesOff[] = "\x1b[0m";

// What the emergency paths need to give the terminal back. Plain data only: the fatal-signal
// handler reads it and may only make async-signal-safe calls.
struct TSaved {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios mode{};
  char leave[512] = {};
  std::size_t leaveSize = 0;
};
TSaved saved;

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousActions[std::size(FatalSignals)];
std::terminate_handler previousTerminate = nullptr;

void GiveBackSaved() {
  if (!saved.active)
    return;
  saved.active = 0;
  [[maybe_unused]] const ssize_t written = write(saved.fd, saved.leave, saved.leaveSize);
  tcsetattr(saved.fd, TCSANOW, &saved.mode);
}

void OnFatalSignal(int signal) {
  GiveBackSaved();
  // The handler was installed to run once; the signal now does what it would have done.
  raise(signal);
}

void OnTerminate() {
  GiveBackSaved();
  if (previousTerminate)
    previousTerminate();
  std::abort();
}

// The alternate screen, no cursor and the mouse reported; and their undoing, in reverse.
std::string EnterSequence(const TTerminalCapabilities& caps) {
  return caps.EnterScreen + caps.HideCursor + (caps.ReportsMouse ? MouseOn : "") + caps.Clear;
}
std::string LeaveSequence(const TTerminalCapabilities& caps) {
  return (caps.Attributes ? AttributesOff : "") + std::string(caps.ReportsMouse ? MouseOff : "") +
         caps.ShowCursor + caps.LeaveScreen;
}

}  // namespace

TTerminalSession::TTerminalSession(int fd, const TTerminalCapabilities& caps) : FFd(fd) {
  if (!isatty(fd))
    return;
  const std::string leave = LeaveSequence(caps);
  saved.leaveSize = std::min(leave.size(), sizeof saved.leave);
  std::memcpy(saved.leave, leave.data(), saved.leaveSize);
  saved.fd = fd;
  FEnter = EnterSequence(caps);
  Take();
  if (!FActive)
    return;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(FatalSignals); ++i) {
    sigaction(FatalSignals[i], &action, &previousActions[i]);
  }
  previousTerminate = std::set_terminate(OnTerminate);
  FHandlersInstalled = true;
}

void TTerminalSession::Take() {
  termios mode{};
  if (FActive || tcgetattr(FFd, &mode) != 0)
    return;
  saved.mode = mode;
  termios raw = mode;
  cfmakeraw(&raw);
  // Keep newline translation for anything written to the terminal besides the drawing.
  raw.c_oflag |= OPOST | ONLCR;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(FFd, TCSANOW, &raw) != 0)
    return;
  saved.active = 1;
  FActive = true;
  [[maybe_unused]] const ssize_t written = write(FFd, FEnter.data(), FEnter.size());
}

void TTerminalSession::GiveBack() {
  if (!FActive)
    return;
  FActive = false;
  GiveBackSaved();
}

TTerminalSession::~TTerminalSession() {
  GiveBack();
  if (!FHandlersInstalled)
    return;
  std::set_terminate(previousTerminate);
  for (std::size_t i = 0; i < std::size(FatalSignals); ++i) {
    sigaction(FatalSignals[i], &previousActions[i], nullptr);
  }
}

}  // namespace Backends
