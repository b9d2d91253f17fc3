/*
 * Shows the forms in Win32 windows whatever the descriptors are, and never reports the screen
 * lost.
 */
#include "vcl/Backends.hpp"
#include "vcl/Win32Backend.hpp"

namespace Backends {

std::unique_ptr<Controls::TBackend> InteractiveScreen(int /*inputFd*/, int /*outputFd*/) {
  return std::make_unique<TWin32Backend>();
}

std::optional<std::string> ScreenLost(const Controls::TBackend& /*backend*/) {
  return std::nullopt;
}

}  // namespace Backends
