#include "loop/EventWait_posix.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "core/MonotonicClock_posix.hpp"
#include "loop/ZoneWatch_posix.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/System.hpp"

namespace EventLoop {

namespace {

// The clock of the timer deadlines: the one the system clock counts timers in.
constexpr clockid_t DeadlineClock = Platform::MonotonicClockId;

[[noreturn]] void Fail(const char* what) {
  throw System::Exception(std::string(what) + ": " + std::strerror(errno));
}

void Close(int fd) {
  if (fd >= 0)
    close(fd);
}

// Signals stay blocked while any wait lives: one backend may be made before the one it replaces
// is gone. The mask from before the first comes back after the last.
int liveWaits = 0;
sigset_t maskBeforeWaits;

// The latest deadline the system's timer takes, in nanoseconds of its clock: the most a signed
// count of nanoseconds holds, some 292 years. A deadline beyond it is set there: it never falls
// due in a run, and a wait for it ends as a wait for none does.
constexpr std::int64_t LatestDeadlineNs = std::numeric_limits<std::int64_t>::max();

std::int64_t MsToNs(std::int64_t ms) {
  if (ms <= 0)
    return 0;
  return ms >= LatestDeadlineNs / 1'000'000 ? LatestDeadlineNs : ms * 1'000'000;
}

// Where the deadline falls on the system's clock, in nanoseconds. The deadline counts in the
// platform clock, which tests and previews may stand still; the wait is then as long as that
// clock says, on the system's. Read in this order, the wait never ends before the deadline on
// the system clock, so it is never woken to no purpose. The system clock's own deadlines are
// already on the system's clock. However far the deadline or the clock's reading, the sum
// stops at the latest the timer takes.
std::int64_t OnSystemClock(std::int64_t deadline) {
  SysUtils::TClockSource& clock = SysUtils::Clock();
  if (&clock == &SysUtils::SystemClock())
    return MsToNs(deadline);
  const std::int64_t monotonic = clock.MonotonicMs();
  const std::int64_t left =
      deadline <= monotonic ? 0
      : monotonic < 0 && deadline > std::numeric_limits<std::int64_t>::max() + monotonic
          ? std::numeric_limits<std::int64_t>::max()
          : deadline - monotonic;
  timespec now{};
  clock_gettime(DeadlineClock, &now);
  const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  const std::int64_t leftNs = MsToNs(left);
  return leftNs > LatestDeadlineNs - nowNs ? LatestDeadlineNs : nowNs + leftNs;
}

}  // namespace

TEventWait::TEventWait(int inputFd, std::vector<int> signals)
    : FInputFd(inputFd), FZoneWatch(std::make_unique<TZoneWatch>()) {
  sigemptyset(&FWatched);
  for (int s : signals) {
    // A signal this process was started to ignore (nohup, a background job) stays ignored.
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
      continue;
    sigaddset(&FWatched, s);
  }
  try {
    FDeadlineFd = timerfd_create(DeadlineClock, TFD_CLOEXEC | TFD_NONBLOCK);
    if (FDeadlineFd < 0)
      Fail("Cannot create the timer of the message loop");
    FStepFd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (FStepFd < 0)
      Fail("Cannot watch the wall clock");
    ArmStepWatch();
    FSignalFd = signalfd(-1, &FWatched, SFD_CLOEXEC | SFD_NONBLOCK);
    if (FSignalFd < 0)
      Fail("Cannot watch signals");
    sigset_t before;
    if (pthread_sigmask(SIG_BLOCK, &FWatched, &before) != 0)
      Fail("Cannot block signals");
    if (liveWaits++ == 0)
      maskBeforeWaits = before;
  } catch (...) {
    Close(FSignalFd);
    Close(FDeadlineFd);
    Close(FStepFd);
    throw;
  }
}

TEventWait::~TEventWait() {
  if (--liveWaits == 0) {
    // Signals that came and were not read yet would act at once when unblocked; they were
    // meant for the waits, so they go with them.
    signalfd_siginfo info{};
    while (read(FSignalFd, &info, sizeof info) == sizeof info) {
    }
    pthread_sigmask(SIG_SETMASK, &maskBeforeWaits, nullptr);
  }
  Close(FSignalFd);
  Close(FStepFd);
  Close(FDeadlineFd);
}

// A wall-clock timer that is never meant to expire: the system cancels it when the clock is
// set, and that cancellation is the news.
void TEventWait::ArmStepWatch() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  itimerspec far{};
  far.it_value.tv_sec = now.tv_sec + 10L * 365 * 24 * 3600;
  if (timerfd_settime(FStepFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) != 0) {
    Fail("Cannot watch the wall clock");
  }
}

// A deadline one steady step after the last is the system's to repeat: the timer is set to
// fall due again at that step, and while the deadlines keep the step it is not set again.
void TEventWait::ArmDeadline(std::optional<std::int64_t> at) {
  itimerspec due{};
  FArmedEvery = 0;
  if (at) {
    due.it_value.tv_sec = static_cast<time_t>(*at / 1'000'000'000);
    due.it_value.tv_nsec = static_cast<long>(*at % 1'000'000'000);
    if (FLastDue && *at > *FLastDue) {
      FArmedEvery = *at - *FLastDue;
      due.it_interval.tv_sec = static_cast<time_t>(FArmedEvery / 1'000'000'000);
      due.it_interval.tv_nsec = static_cast<long>(FArmedEvery % 1'000'000'000);
    }
  }
  if (timerfd_settime(FDeadlineFd, TFD_TIMER_ABSTIME, &due, nullptr) != 0) {
    FArmedAt.reset();
    Fail("Cannot set the timer of the message loop");
  }
  FArmedAt = at;
}

void TEventWait::DeadlineExpired() {
  std::uint64_t expirations = 0;
  if (read(FDeadlineFd, &expirations, sizeof expirations) != sizeof expirations || !FArmedAt)
    return;
  FLastDue = *FArmedAt + static_cast<std::int64_t>(expirations - 1) * FArmedEvery;
  if (FArmedEvery > 0) {
    FArmedAt = *FLastDue + FArmedEvery;
  } else {
    FArmedAt.reset();
  }
}

TEventWait::TWoken TEventWait::Wait(std::optional<std::int64_t> deadline) {
  std::optional<std::int64_t> at;
  if (deadline)
    at = OnSystemClock(*deadline);
  if (at != FArmedAt)
    ArmDeadline(at);

  // The output is asked for nothing: poll tells of its errors and its hangup all the same, as
  // when the reader of a pipe has gone.
  enum { SignalSlot, StepSlot, DeadlineSlot, ZoneSlot, OutputSlot, InputSlot };
  pollfd fds[] = {{FSignalFd, POLLIN, 0},
                  {FStepFd, POLLIN, 0},
                  {FDeadlineFd, POLLIN, 0},
                  {FZoneWatch->Fd(), POLLIN, 0},  // poll passes over a negative descriptor
                  {FOutputFd, 0, 0},
                  {FInputFd, POLLIN, 0}};
  const nfds_t count = FInputFd >= 0 ? 6 : 5;
  while (poll(fds, count, -1) < 0) {
    if (errno != EINTR)
      Fail("Cannot wait for events");
  }

  // Only what poll found ready is read: an idle tick costs the wait and the timer's read.
  TWoken woken;
  if (fds[SignalSlot].revents != 0) {
    signalfd_siginfo info{};
    while (read(FSignalFd, &info, sizeof info) == sizeof info) {
      woken.Signals.push_back(static_cast<int>(info.ssi_signo));
    }
  }
  if (fds[StepSlot].revents != 0) {
    std::uint64_t expirations = 0;
    if (read(FStepFd, &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
      woken.ClockStepped = true;
      ArmStepWatch();
    }
  }
  if (fds[DeadlineSlot].revents != 0)
    DeadlineExpired();
  if (fds[ZoneSlot].revents != 0 && FZoneWatch->Changed()) {
    SysUtils::TimeZoneChanged();
    woken.ClockStepped = true;
  }
  if (FZoneWatch->Fd() < 0)
    SysUtils::TimeZoneChanged();  // nothing watches the zone: it is read again at each wake
  woken.OutputClosed = (fds[OutputSlot].revents & (POLLERR | POLLHUP)) != 0;
  woken.Input =
      count == 6 && (fds[InputSlot].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
  return woken;
}

}  // namespace EventLoop
