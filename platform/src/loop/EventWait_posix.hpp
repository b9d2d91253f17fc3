#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace EventLoop {

class TZoneWatch;

// The one blocking call of a backend that listens: sleeps until the next timer is due, input
// arrives, a watched signal comes, the wall clock is set or the system's time zone changes,
// whichever is first. Watched signals are blocked for the process while this lives and read as
// events instead. A change of the zone file is told to the clock, which reads the zone again.
class TEventWait {
 public:
  struct TWoken {
    bool Input = false;
    bool OutputClosed = false;  // no one reads the output any more (a closed pipe, a hangup)
    bool ClockStepped = false;  // set, or the time zone changed: local time moved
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
  // Whether the reader of `fd` goes away is watched too; -1 for none.
  void WatchOutput(int fd) { FOutputFd = fd; }

 private:
  void ArmStepWatch();
  void ArmDeadline(std::optional<std::int64_t> at);
  void DeadlineExpired();

  int FInputFd;
  int FOutputFd = -1;
  int FDeadlineFd = -1;
  int FStepFd = -1;
  int FSignalFd = -1;
  sigset_t FWatched{};
  // The deadline timer as the system holds it, in nanoseconds of its clock: when it falls due
  // next, and every how long after that (0: once). A timer that ticks at a steady interval
  // keeps its deadlines coming without being set again for each.
  std::optional<std::int64_t> FArmedAt;
  std::int64_t FArmedEvery = 0;
  std::optional<std::int64_t> FLastDue;  // when the deadline timer last fell due
  std::unique_ptr<TZoneWatch> FZoneWatch;
};

}  // namespace EventLoop
