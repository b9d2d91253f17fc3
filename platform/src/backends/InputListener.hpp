#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "loop/EventWait_posix.hpp"
#include "vcl/EventLoop.hpp"

namespace Backends {

// What a backend that listens to an input has in common: one blocking wait for the next timer,
// a read, a signal or a step of the wall clock. SIGINT, SIGTERM and SIGHUP, Ctrl-C and the end
// of the input end the run; what was read goes to the backend's own reading of it.
class TInputListener {
 public:
  class TReader {
   public:
    // The bytes of one read, to be turned into keys.
    virtual void Input(std::string_view bytes) = 0;
    virtual void Resized() {}

   protected:
    ~TReader() = default;
  };

  TInputListener(int inputFd, TReader& reader);
  ~TInputListener();

  void Wait(std::optional<std::int64_t> deadline, EventLoop::TEventSink& sink);
  // A key typed: with the terminal raw, Ctrl-C arrives as a key, and ends the run as the signal
  // would; every other key goes to the sink.
  void Key(char key, EventLoop::TEventSink& sink);
  void Quit(int signal, EventLoop::TEventSink& sink);

  bool Quitting() const { return FQuitting; }
  int QuitSignal() const { return FQuitSignal; }

 private:
  int FInputFd;
  TReader& FReader;
  std::unique_ptr<EventLoop::TEventWait> FWait;
  bool FQuitting = false;
  int FQuitSignal = 0;
};

}  // namespace Backends
