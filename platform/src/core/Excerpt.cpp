#include <string>

#include "vcl/SysUtils.hpp"

namespace SysUtils {

std::string Excerpt(std::string_view text) {
  if (text.size() <= ExcerptLength)
    return std::string(text);
  std::size_t end = ExcerptLength;
  // Back to the start of a UTF-8 character (its continuation bytes are 10xxxxxx), which is at
  // most three bytes back in text that is UTF-8.
  while (end > ExcerptLength - 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size() - end) +
         " more bytes)";
}

std::string Quoted(std::string_view text) {
  return "'" + Excerpt(text) + "'";
}

}  // namespace SysUtils
