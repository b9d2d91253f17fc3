// The loop adding to the controls' namespace.
#include "vcl/EventLoop.hpp"

namespace Controls {
class TWakingControl;
}
