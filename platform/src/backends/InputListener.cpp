#include "backends/InputListener.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace Backends {

namespace {

constexpr char CtrlC = '\x03';

}  // namespace

TInputListener::TInputListener(int inputFd, TReader& reader)
    : FInputFd(inputFd),
      FReader(reader),
      FWait(std::make_unique<EventLoop::TEventWait>(
          inputFd, std::vector<int>{SIGINT, SIGTERM, SIGHUP, SIGWINCH})) {}

TInputListener::~TInputListener() = default;

void TInputListener::Wait(std::optional<std::int64_t> deadline, EventLoop::TEventSink& sink) {
  const EventLoop::TEventWait::TWoken woken = FWait->Wait(deadline);
  for (int signal : woken.Signals) {
    if (signal == SIGWINCH) {
      FReader.Resized();
      sink.ScreenResized();
    } else {
      Quit(signal, sink);
    }
  }
  if (woken.ClockStepped)
    sink.ClockStepped();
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

void TInputListener::Key(char key, EventLoop::TEventSink& sink) {
  if (key == CtrlC) {
    Quit(SIGINT, sink);
  } else {
    sink.KeyPressed(key);
  }
}

void TInputListener::Quit(int signal, EventLoop::TEventSink& sink) {
  if (!FQuitting)
    FQuitSignal = signal;
  FQuitting = true;
  sink.QuitRequested();
}

}  // namespace Backends
