#include <windows.h>

#include <cstdio>
#include <string>

#include "TerminalOutput.hpp"

namespace Designer {

namespace {

// The console as the designer found it, given back when the designer ends.
struct TConsoleAsFound {
  HANDLE Output;
  DWORD Mode;
  UINT CodePage;
  WORD Attributes;
  ~TConsoleAsFound() {
    SetConsoleTextAttribute(Output, Attributes);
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
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const WORD attributes =
      GetConsoleScreenBufferInfo(output, &info)
          ? info.wAttributes
          : static_cast<WORD>(FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
  static const TConsoleAsFound asFound{output, mode, GetConsoleOutputCP(), attributes};
  if (!SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
    return false;
  SetConsoleOutputCP(CP_UTF8);
  return true;
}

// The console is given the text as characters (UTF-16), so that no code page, the console's or
// the C library's, cuts a character's bytes apart; the colours end as the console had them.
void PrintColorText(const std::string& text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (text.empty() || !GetConsoleMode(output, &mode) || units <= 0) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  wide += L"\x1b[0m";
  std::fflush(stdout);
  DWORD written = 0;
  WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace Designer
