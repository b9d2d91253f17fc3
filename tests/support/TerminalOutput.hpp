#pragma once

#include <cstddef>
#include <optional>
#include <regex>
#include <string_view>

// What the terminal backend may write to xterm-256color: its own sequences (the clear, cursor
// addressing, clearing a line, SGR sequences from a reset on) and shown characters in UTF-8,
// never a control byte, a C1 control or a byte that is no UTF-8. The tests and the fuzzers that
// put hostile text on a form check the output with this.

struct TForeignOutput {
  std::string_view What;
  std::size_t At;  // the byte of the output it starts at
};

inline const std::regex& BackendSequence() {
  static const std::regex sequence(
      R"(^\x1b\[(H\x1b\[2J|K|[0-9]{1,5};[0-9]{1,5}H|0(;[0-9]{1,3})*m))");
  return sequence;
}

// The length of the UTF-8 character at the start of `text`, 0 when it is none or a C1 control.
inline std::size_t ShownCharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0xc2   ? 0
                             : lead < 0xe0 ? 2
                             : lead < 0xf0 ? 3
                             : lead < 0xf5 ? 4
                                           : 0;
  if (length == 0 || text.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
      return 0;
  }
  if (lead == 0xc2 && static_cast<unsigned char>(text[1]) < 0xa0)
    return 0;  // U+0080 to U+009F: the C1 controls
  return length;
}

// The first thing in `output` that the backend did not make itself, if any.
inline std::optional<TForeignOutput> FirstForeignOutput(std::string_view output) {
  for (std::size_t i = 0; i < output.size();) {
    const auto byte = static_cast<unsigned char>(output[i]);
    if (byte == 0x1b) {
      std::match_results<std::string_view::const_iterator> match;
      if (!std::regex_search(output.begin() + static_cast<std::ptrdiff_t>(i), output.end(), match,
                             BackendSequence()))
        return TForeignOutput{"an escape sequence the backend does not make", i};
      i += static_cast<std::size_t>(match.length(0));
    } else if (byte < 0x20 || byte == 0x7f) {
      return TForeignOutput{"a control byte", i};
    } else if (byte < 0x80) {
      ++i;
    } else {
      const std::size_t length = ShownCharacterLength(output.substr(i));
      if (length == 0)
        return TForeignOutput{"a C1 control or a byte that is no UTF-8", i};
      i += length;
    }
  }
  return std::nullopt;
}
