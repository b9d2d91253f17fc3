#include <windows.h>

#include "TerminalOutput.hpp"

namespace Designer {

// A console takes escape sequences once asked to; one too old to take them shows no picture.
bool OutputShowsColorText() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode))
    return false;
  return SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace Designer
