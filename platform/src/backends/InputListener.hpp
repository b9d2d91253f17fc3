#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "loop/EventWait_posix.hpp"
#include "vcl/Controls.hpp"

namespace Backends {

// What a backend that listens to an input has in common: one blocking wait for the next timer,
// a read, a signal or a step of the wall clock. SIGINT, SIGTERM and SIGHUP, Ctrl-C, the end of
// the input and the end of the output's reader (a closed pipe) end the run; SIGTSTP stops the
// process as it would have, the reader giving back what it holds meanwhile; what was read goes
// to the reader's own reading of it.
class TInputListener {
 public:
  class TReader {
   public:
    // The bytes of one read, to be turned into keys.
    virtual void Input(std::string_view bytes) = 0;
    virtual void Resized() {}
    // The process is about to stop (Ctrl-Z, SIGTSTP), and has been continued (SIGCONT).
    virtual void Stopping() {}
    virtual void Continued() {}

   protected:
    ~TReader() = default;
  };

  TInputListener(int inputFd, int outputFd, TReader& reader);
  ~TInputListener();

  void Wait(std::optional<std::int64_t> deadline, Controls::TEventSink& sink);
  // A key typed: with the terminal raw, Ctrl-C arrives as a key, and ends the run as the signal
  // would, where SetCtrlCQuits says so; so does Ctrl-Z, which stops the process, where
  // SetCtrlZStops says so. Every other key goes to the sink.
  void Key(char key, Controls::TEventSink& sink);
  void Quit(int signal, Controls::TEventSink& sink);
  // A write that failed with `error`: an output that takes no more (EPIPE, EIO) ends the run at
  // the next wait, as the end of the input does.
  void WriteFailed(int error);
  void SetCtrlZStops(bool stops) { FCtrlZStops = stops; }
  void SetCtrlCQuits(bool quits) { FCtrlCQuits = quits; }

  bool Quitting() const { return FQuitting; }
  int QuitSignal() const { return FQuitSignal; }

 private:
  void Stop(Controls::TEventSink& sink);

  int FInputFd;
  TReader& FReader;
  std::unique_ptr<EventLoop::TEventWait> FWait;
  bool FCtrlZStops = false;
  bool FCtrlCQuits = true;
  bool FOutputGone = false;
  bool FQuitting = false;
  int FQuitSignal = 0;
};

}  // namespace Backends
