#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "vcl/SysUtils.hpp"

namespace SysUtils {

// The first of LC_ALL, LC_CTYPE and LANG that is set decides, as it does for the C library; a
// locale that is not UTF-8 is taken to be plain ASCII, which every terminal shows.
TTextEncoding LocaleEncoding() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
      continue;
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool utf8 =
        lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
    return utf8 ? TTextEncoding::Utf8 : TTextEncoding::Ascii;
  }
  return TTextEncoding::Ascii;
}

}  // namespace SysUtils
