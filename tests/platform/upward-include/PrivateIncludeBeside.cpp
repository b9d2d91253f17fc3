// A file of the streaming layer that includes a file of the loop's own: the loop stands above
// the streaming, which links only the core.
#include "loop/TimerQueue.hpp"
