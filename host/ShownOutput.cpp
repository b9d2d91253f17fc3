#include "ShownOutput.hpp"

#include "vcl/SysUtils.hpp"

namespace Designer {

void WriteShownLines(std::ostream& out, std::string_view lines) {
  // Asked once: the locale's encoding is read from the environment, and a form has many lines.
  const SysUtils::TTextEncoding encoding = SysUtils::LocaleEncoding();
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    out << SysUtils::ShownMessage(lines.substr(0, end), encoding);
    if (end == std::string_view::npos)
      break;
    out << '\n';
    lines.remove_prefix(end + 1);
  }
}

}  // namespace Designer
