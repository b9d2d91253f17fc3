#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <vector>

namespace EventLoop {

// The one blocking call of a backend that listens: sleeps until the next timer is due, input
// arrives, a watched signal comes or the wall clock is set, whichever is first. Watched
// signals are blocked for the process while this lives and read as events instead.
class TEventWait {
 public:
  struct TWoken {
    bool Input = false;
    bool ClockStepped = false;
    std::vector<int> Signals;
  };

  // `inputFd` may be -1 for none.
  TEventWait(int inputFd, std::vector<int> signals);
  ~TEventWait();
  TEventWait(const TEventWait&) = delete;
  TEventWait& operator=(const TEventWait&) = delete;

  // `deadline` in the platform clock's monotonic milliseconds; none: no timer to wait for.
  TWoken Wait(std::optional<std::int64_t> deadline);
  // The input has ended; it is no longer watched.
  void StopInput() { FInputFd = -1; }

 private:
  void ArmStepWatch();

  int FInputFd;
  int FDeadlineFd = -1;
  int FStepFd = -1;
  int FSignalFd = -1;
  sigset_t FWatched{};
};

}  // namespace EventLoop
