#pragma once

#include <csignal>

namespace Backends {

// The signals whose default action ends the process, and which a program may catch: what a
// terminal taken over must be given back before. Real-time signals are among them.
sigset_t EndingSignals();

// Stops this process by `signal` (SIGTSTP, SIGTTOU) as its default action would. While it is
// stopped, every signal that ends a process acts as its default does, caught or blocked as it
// may be otherwise, so that a stopped process still ends on SIGTERM; the signals ignored stay
// ignored. Whether the process stopped and was continued: a process whose group is orphaned,
// or that ignores `signal`, does not stop.
bool StopProcess(int signal);

// Whether `fd` is the terminal this process belongs to and another process group has its
// foreground: a read of it, or a change of its settings, would stop this process.
bool InBackgroundOf(int fd);

}  // namespace Backends
