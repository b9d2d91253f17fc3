#include "backends/InputListener.hpp"

#include "backends/ProcessSignals_posix.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace Backends {

namespace {

constexpr char CtrlC = '\x03';
constexpr char CtrlZ = '\x1a';

// SIGPIPE is read as news, never acted on: a write to a pipe no one reads fails with EPIPE
// instead of ending the process wherever it is, in the middle of a save as anywhere else.
constexpr std::array WatchedSignals = {SIGINT,  SIGTERM, SIGHUP, SIGWINCH,
                                       SIGTSTP, SIGCONT, SIGPIPE};

}  // namespace

TInputListener::TInputListener(int inputFd, int outputFd, TReader& reader)
    : FInputFd(inputFd),
      FReader(reader),
      FWait(std::make_unique<EventLoop::TEventWait>(
          inputFd, std::vector<int>(WatchedSignals.begin(), WatchedSignals.end()))) {
  FWait->WatchOutput(outputFd);
}

TInputListener::~TInputListener() = default;

void TInputListener::Wait(std::optional<std::int64_t> deadline, Controls::TEventSink& sink) {
  if (FOutputGone) {
    Quit(0, sink);
    return;
  }
  const EventLoop::TEventWait::TWoken woken = FWait->Wait(deadline);
  for (int signal : woken.Signals) {
    if (signal == SIGWINCH) {
      FReader.Resized();
      sink.ScreenResized();
    } else if (signal == SIGTSTP) {
      Stop(sink);
    } else if (signal == SIGCONT) {
      // Continued after a stop this process did not ask for: whatever the terminal shows now,
      // the forms are drawn again.
      FReader.Continued();
      sink.ScreenResized();
    } else if (signal == SIGPIPE) {
      FOutputGone = true;
    } else {
      Quit(signal, sink);
    }
  }
  if (woken.OutputClosed || FOutputGone) {
    FOutputGone = true;
    FWait->WatchOutput(-1);
    Quit(0, sink);
  }
  if (woken.ClockStepped)
    sink.ClockStepped();
  // A read of the terminal from the background would stop the process with SIGTERM held back:
  // it stops as that read would, with the ending signals let through, and reads once it is in
  // the foreground. One the system will not stop reads, and the read fails.
  if (woken.Input && InBackgroundOf(FInputFd) && StopProcess(SIGTTIN))
    return;
  if (woken.Input) {
    char bytes[256];
    const ssize_t count = read(FInputFd, bytes, sizeof bytes);
    if (count > 0) {
      FReader.Input(std::string_view(bytes, static_cast<std::size_t>(count)));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      FWait->StopInput();
      Quit(0, sink);
    }
  }
}

void TInputListener::Key(char key, Controls::TEventSink& sink) {
  if (key == CtrlC && FCtrlCQuits) {
    Quit(SIGINT, sink);
  } else if (key == CtrlZ && FCtrlZStops) {
    Stop(sink);
  } else {
    sink.KeyPressed(key);
  }
}

void TInputListener::Quit(int signal, Controls::TEventSink& sink) {
  if (!FQuitting)
    FQuitSignal = signal;
  FQuitting = true;
  sink.QuitRequested();
}

void TInputListener::WriteFailed(int error) {
  if (error != EAGAIN && error != EWOULDBLOCK && error != EINTR)
    FOutputGone = true;
}

// Stops as SIGTSTP does by default, once the reader has given back what it holds. A process
// started with SIGTSTP ignored has no shell to continue it and does not stop; nor does one the
// system will not stop (an orphaned group).
void TInputListener::Stop(Controls::TEventSink& sink) {
  struct sigaction current {};
  if (sigaction(SIGTSTP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
    return;
  FReader.Stopping();
  StopProcess(SIGTSTP);
  FReader.Continued();
  sink.ScreenResized();
}

}  // namespace Backends
