/*
 * Standard output counts as showing colours when it is a terminal; text goes out byte for byte.
 */
#include <unistd.h>

#include <cstdio>

#include "TerminalOutput.hpp"

namespace Designer {

bool OutputShowsColorText() {
  return isatty(STDOUT_FILENO) == 1;
}

void PrintColorText(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace Designer
