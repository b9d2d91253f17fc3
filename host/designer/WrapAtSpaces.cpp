/*
 * Cuts lines off the front of the text until none is left; the width must be at least 1 for each
 * round to advance.
 */
#include "WrapAtSpaces.hpp"

namespace Designer {

std::vector<std::string> WrapAtSpaces(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t cut = text.size();
    if (cut > width) {
      // Position `width` counts too: "hello world" at 5 gives "hello" and "world".
      cut = text.rfind(' ', width);
      if (cut == std::string_view::npos || cut == 0)
        cut = width;
    }
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

}  // namespace Designer
