// A file of the backends layer that includes its own layer's files and those of the layers it
// links: all of them compile.
#include "backends/TerminalText.hpp"
#include "core/Clock.hpp"
#include "loop/TimerQueue.hpp"
