#include "backends/TerminalSession.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

namespace Backends {

namespace {

// The alternate screen, no cursor, and the mouse's presses, drags and releases as SGR reports.
constexpr char Enter[] = "\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[2J";
constexpr char Leave[] = "\x1b[0m\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?25h\x1b[?1049l";

// What the emergency paths need to give the terminal back. Plain data only: the fatal-signal
// handler reads it and may only make async-signal-safe calls.
struct TSaved {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios mode{};
};
TSaved saved;

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousActions[std::size(FatalSignals)];
std::terminate_handler previousTerminate = nullptr;

void GiveBack() {
  if (!saved.active)
    return;
  saved.active = 0;
  [[maybe_unused]] const ssize_t written = write(saved.fd, Leave, sizeof Leave - 1);
  tcsetattr(saved.fd, TCSANOW, &saved.mode);
}

void OnFatalSignal(int signal) {
  GiveBack();
  // The handler was installed to run once; the signal now does what it would have done.
  raise(signal);
}

void OnTerminate() {
  GiveBack();
  if (previousTerminate)
    previousTerminate();
  std::abort();
}

}  // namespace

TTerminalSession::TTerminalSession(int fd) : FFd(fd) {
  termios mode{};
  if (!isatty(fd) || tcgetattr(fd, &mode) != 0)
    return;
  saved.fd = fd;
  saved.mode = mode;

  termios raw = mode;
  cfmakeraw(&raw);
  // Keep newline translation for anything written to the terminal besides the drawing.
  raw.c_oflag |= OPOST | ONLCR;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0)
    return;
  saved.active = 1;
  FActive = true;

  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(FatalSignals); ++i) {
    sigaction(FatalSignals[i], &action, &previousActions[i]);
  }
  previousTerminate = std::set_terminate(OnTerminate);
  [[maybe_unused]] const ssize_t written = write(fd, Enter, sizeof Enter - 1);
}

TTerminalSession::~TTerminalSession() {
  if (!FActive)
    return;
  GiveBack();
  std::set_terminate(previousTerminate);
  for (std::size_t i = 0; i < std::size(FatalSignals); ++i) {
    sigaction(FatalSignals[i], &previousActions[i], nullptr);
  }
}

}  // namespace Backends
