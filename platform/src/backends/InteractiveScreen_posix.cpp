#include <unistd.h>

#include <cstdlib>

#include "vcl/Backends.hpp"
#include "vcl/X11Backend.hpp"

namespace Backends {

std::unique_ptr<TX11Backend> DesktopWindows() {
  switch (ChosenScreen()) {
    case TScreenChoice::Terminal:
      return nullptr;
    case TScreenChoice::Window:
      return std::make_unique<TX11Backend>();
    case TScreenChoice::Any:
      break;
  }
  // Without a display named there is nothing to try; one named but not reachable leaves the
  // terminal as well.
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    return nullptr;
  try {
    return std::make_unique<TX11Backend>();
  } catch (const System::EInvalidOperation&) {
    return nullptr;
  }
}

std::unique_ptr<Controls::TBackend> InteractiveScreen(int inputFd, int outputFd) {
  if (std::unique_ptr<TX11Backend> windows = DesktopWindows())
    return windows;
  if (!isatty(outputFd))
    throw System::EInvalidOperation("the output is no terminal to show the forms on");
  return std::make_unique<TTerminalBackend>(inputFd, outputFd);
}

std::optional<std::string> ScreenLost(const Controls::TBackend& backend) {
  if (const auto* windows = dynamic_cast<const TX11Backend*>(&backend))
    return windows->ConnectionLost();
  return std::nullopt;
}

}  // namespace Backends
