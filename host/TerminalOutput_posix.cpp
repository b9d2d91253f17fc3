#include <unistd.h>

#include "TerminalOutput.hpp"

namespace Designer {

bool OutputShowsColorText() {
  return isatty(STDOUT_FILENO) == 1;
}

}  // namespace Designer
