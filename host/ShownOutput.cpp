#include "ShownOutput.hpp"

#include <algorithm>

#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// Printable ASCII shows as it is in every encoding, and most lines a command writes (a form's
// lines among them) are nothing else: those pass on without a copy.
bool ShowsAsItIs(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

void WriteShownLines(std::ostream& out, std::string_view lines) {
  // Asked once: the locale's encoding is read from the environment, and a form has many lines.
  const SysUtils::TTextEncoding encoding = SysUtils::LocaleEncoding();
  // Lines that show as they are, written in one piece when the next line is not one of them.
  std::string_view plain = lines.substr(0, 0);
  const auto writePlain = [&] {
    out.write(plain.data(), static_cast<std::streamsize>(plain.size()));
    plain = lines.substr(0, 0);
  };
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    const std::size_t taken = end == std::string_view::npos ? lines.size() : end + 1;
    if (ShowsAsItIs(line)) {
      if (plain.empty())
        plain = lines.substr(0, taken);
      else
        plain = std::string_view(plain.data(), plain.size() + taken);
    } else {
      writePlain();
      out << SysUtils::ShownMessage(line, encoding);
      if (end != std::string_view::npos)
        out << '\n';
    }
    lines.remove_prefix(taken);
  }
  writePlain();
}

}  // namespace Designer
