/*
 * Shows the forms in desktop windows when DesktopWindows gives a backend, and otherwise on the
 * output's terminal.
 */
#include <unistd.h>

#include "vcl/Backends.hpp"

namespace Backends {

std::unique_ptr<Controls::TBackend> InteractiveScreen(int inputFd, int outputFd) {
  if (std::unique_ptr<TDesktopBackend> windows = DesktopWindows())
    return windows;
  // Checked only once there are no windows, so a redirected output still works with a desktop.
  if (!isatty(outputFd))
    throw System::EInvalidOperation("the output is no terminal to show the forms on");
  return std::make_unique<TTerminalBackend>(inputFd, outputFd);
}

std::optional<std::string> ScreenLost(const Controls::TBackend& backend) {
  if (const auto* windows = dynamic_cast<const TDesktopBackend*>(&backend))
    return windows->ConnectionLost();
  return std::nullopt;
}

}  // namespace Backends
