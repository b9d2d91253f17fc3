#include "backends/TerminalSession.hpp"

#include "backends/ProcessSignals_posix.hpp"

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
// What the user pastes comes marked (bracketed paste), never as keys; keys with what is held
// with them reported where Enter alone would not tell (xterm's modifyOtherKeys, as tmux and
// others take it), so that Shift+Enter is not Enter.
constexpr char InputModesOn[] = "\x1b[?2004h\x1b[>4;1m";
constexpr char InputModesOff[] = "\x1b[>4;0m\x1b[?2004l";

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

// The faults are caught whoever caught them before; the other signals that end the process only
// where they would end it (a signal ignored stays ignored, one caught stays its catcher's).
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousActions[NSIG];
bool caughtHere[NSIG];
std::terminate_handler previousTerminate = nullptr;

void GiveBackSaved() {
  if (!saved.active)
    return;
  saved.active = 0;
  [[maybe_unused]] const ssize_t written = write(saved.fd, saved.leave, saved.leaveSize);
  tcsetattr(saved.fd, TCSANOW, &saved.mode);
}

void OnEndingSignal(int signal) {
  GiveBackSaved();
  // The handler was installed to run once; the signal now does what it would have done, and the
  // process ends with the status that signal gives.
  raise(signal);
}

bool IsFault(int signal) {
  return std::find(std::begin(FaultSignals), std::end(FaultSignals), signal) !=
         std::end(FaultSignals);
}

void OnTerminate() {
  GiveBackSaved();
  if (previousTerminate)
    previousTerminate();
  std::abort();
}

// The alternate screen, no cursor and the mouse reported; and their undoing, in reverse.
std::string EnterSequence(const TTerminalCapabilities& caps) {
  return caps.EnterScreen + caps.HideCursor + (caps.ReportsMouse ? MouseOn : "") + InputModesOn +
         caps.Clear;
}
std::string LeaveSequence(const TTerminalCapabilities& caps) {
  return (caps.Attributes ? AttributesOff : "") + std::string(InputModesOff) +
         (caps.ReportsMouse ? MouseOff : "") + caps.ShowCursor + caps.LeaveScreen;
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
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  const sigset_t ending = EndingSignals();
  for (int s = 1; s < NSIG; ++s) {
    caughtHere[s] = false;
    struct sigaction current {};
    if (sigismember(&ending, s) != 1 || sigaction(s, nullptr, &current) != 0)
      continue;
    const bool byDefault = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
    if ((byDefault || IsFault(s)) && sigaction(s, &action, &previousActions[s]) == 0)
      caughtHere[s] = true;
  }
  previousTerminate = std::set_terminate(OnTerminate);
  FHandlersInstalled = true;
}

// A process in the background of its terminal may not take it over: it stops, as a job that
// writes to its terminal in the background does, until the shell brings it to the foreground,
// and SIGTERM ends it meanwhile. One the system will not stop is left without the terminal.
void TTerminalSession::Take() {
  termios mode{};
  if (FActive || tcgetattr(FFd, &mode) != 0)
    return;
  while (InBackgroundOf(FFd)) {
    if (!StopProcess(SIGTTOU))
      return;
  }
  if (tcgetattr(FFd, &mode) != 0)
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
  for (int s = 1; s < NSIG; ++s) {
    if (caughtHere[s])
      sigaction(s, &previousActions[s], nullptr);
  }
}

}  // namespace Backends
