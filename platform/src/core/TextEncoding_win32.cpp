#include <windows.h>

#include "vcl/SysUtils.hpp"

namespace SysUtils {

// The system's code page for programs that are not Unicode, which the standard streams use.
TTextEncoding LocaleEncoding() {
  switch (GetACP()) {
    case CP_UTF8:
      return TTextEncoding::Utf8;
    case 1252:
      return TTextEncoding::Windows1252;
    default:
      return TTextEncoding::Ascii;
  }
}

}  // namespace SysUtils
