#include <windows.h>

#include "vcl/SysUtils.hpp"

namespace SysUtils {

// What the standard output takes: a console's own output code page (which a program may set,
// to UTF-8 for pictures drawn in text), or else the system's code page for programs that are not
// Unicode.
TTextEncoding LocaleEncoding() {
  DWORD mode = 0;
  const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  switch (console ? GetConsoleOutputCP() : GetACP()) {
    case CP_UTF8:
      return TTextEncoding::Utf8;
    case 1252:
      return TTextEncoding::Windows1252;
    default:
      return TTextEncoding::Ascii;
  }
}

}  // namespace SysUtils
