#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "loop/EventWait_posix.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"

namespace Backends {

namespace {

constexpr char CtrlC = '\x03';

}  // namespace

TInputBackend::TInputBackend(int inputFd)
    : FInputFd(inputFd),
      FWait(std::make_unique<Platform::TEventWait>(
          inputFd, std::vector<int>{SIGINT, SIGTERM, SIGHUP, SIGWINCH})) {}

TInputBackend::~TInputBackend() = default;

void TInputBackend::Wait(std::optional<std::int64_t> deadline) {
  const Platform::TEventWait::TWoken woken = FWait->Wait(deadline);
  for (int signal : woken.Signals) {
    if (signal == SIGWINCH) {
      Resized();
    } else {
      Quit(signal);
    }
  }
  // The shown time was right for the old clock; it is drawn again for the new one at once.
  if (woken.ClockStepped)
    Forms::Application().InvalidateShowingForms();
  if (woken.Input) {
    char bytes[256];
    const ssize_t count = read(FInputFd, bytes, sizeof bytes);
    if (count > 0) {
      Input(std::string_view(bytes, static_cast<std::size_t>(count)));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      FWait->StopInput();
      Quit(0);
    }
  }
}

void TInputBackend::Input(std::string_view bytes) {
  for (char key : bytes) Key(key);
}

// With the terminal raw, Ctrl-C arrives as a key; it ends the run as the signal would.
void TInputBackend::Key(char key) {
  if (key == CtrlC) {
    Quit(SIGINT);
  } else if (FOnKey) {
    FOnKey(key);
  }
}

void TInputBackend::Quit(int signal) {
  if (!FQuitting)
    FQuitSignal = signal;
  FQuitting = true;
  Forms::Application().Terminate();
}

}  // namespace Backends
