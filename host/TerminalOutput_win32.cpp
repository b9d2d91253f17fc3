#include <windows.h>

#include "TerminalOutput.hpp"

namespace Designer {

namespace {

// The console as the designer found it, given back when the designer ends.
struct TConsoleAsFound {
  HANDLE Output;
  DWORD Mode;
  UINT CodePage;
  ~TConsoleAsFound() {
    SetConsoleOutputCP(CodePage);
    SetConsoleMode(Output, Mode);
  }
};

}  // namespace

// A console takes escape sequences once asked to, and UTF-8 in its code page; one too old to
// take them shows no picture.
bool OutputShowsColorText() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode))
    return false;
  static const TConsoleAsFound asFound{output, mode, GetConsoleOutputCP()};
  if (!SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
    return false;
  SetConsoleOutputCP(CP_UTF8);
  return true;
}

}  // namespace Designer
