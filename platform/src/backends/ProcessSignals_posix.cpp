#include "backends/ProcessSignals_posix.hpp"

#include <pthread.h>
#include <unistd.h>

#include <ctime>
#include <iterator>

namespace Backends {

namespace {

// Every signal before the real-time ones whose default is to end the process, with or without a
// core file.
constexpr int FixedEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,    SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGSYS, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

}  // namespace

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : FixedEndingSignals) sigaddset(&set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
  return set;
}

bool StopProcess(int signal) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
    return false;
  const sigset_t ending = EndingSignals();
  // Caught signals are not acted on while stopped: for the stop, they act as their default.
  struct sigaction saved[NSIG] = {};
  bool changed[NSIG] = {};
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&ending, s) != 1 || sigaction(s, nullptr, &saved[s]) != 0)
      continue;
    const bool caught = (saved[s].sa_flags & SA_SIGINFO) != 0 ||
                        (saved[s].sa_handler != SIG_DFL && saved[s].sa_handler != SIG_IGN);
    if (caught)
      changed[s] = sigaction(s, &byDefault, nullptr) == 0;
  }
  // The continue is seen as a SIGCONT held pending, and taken here, not by a later wait.
  sigset_t through = ending;
  sigaddset(&through, signal);
  sigset_t cont;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &cont, &before);
  const timespec now{};
  while (sigtimedwait(&cont, nullptr, &now) == SIGCONT) {
  }
  pthread_sigmask(SIG_UNBLOCK, &through, nullptr);
  raise(signal);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_sigmask(SIG_BLOCK, &cont, nullptr);
  sigset_t pending;
  sigemptyset(&pending);
  const bool stopped = sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
  while (sigtimedwait(&cont, nullptr, &now) == SIGCONT) {
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  for (int s = 1; s < NSIG; ++s) {
    if (changed[s])
      sigaction(s, &saved[s], nullptr);
  }
  return stopped;
}

bool InBackgroundOf(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground >= 0 && foreground != getpgrp();
}

}  // namespace Backends
