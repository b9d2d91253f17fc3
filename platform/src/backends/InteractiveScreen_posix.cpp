#include <unistd.h>

#include "vcl/Backends.hpp"

namespace Backends {

std::unique_ptr<Controls::TBackend> InteractiveScreen(int inputFd, int outputFd) {
  if (!isatty(outputFd))
    throw System::EInvalidOperation("the output is no terminal to show the forms on");
  return std::make_unique<TTerminalBackend>(inputFd, outputFd);
}

}  // namespace Backends
