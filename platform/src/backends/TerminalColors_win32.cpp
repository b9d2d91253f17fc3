#include <cstdlib>
#include <string_view>

#include "vcl/Backends.hpp"

namespace Backends {

// A Windows console has no terminfo: it shows the basic sixteen, or what its environment tells
// (NO_COLOR, COLORTERM=truecolor, a TERM of 256 colours, as a terminal program sets them).
TTerminalColors TerminalColors() {
  const auto env = [](const char* name) -> std::string_view {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  if (std::getenv("NO_COLOR") != nullptr || env("TERM") == "dumb")
    return TTerminalColors::None;
  if (env("COLORTERM") == "truecolor" || env("COLORTERM") == "24bit")
    return TTerminalColors::TrueColor;
  if (env("TERM").find("256color") != std::string_view::npos)
    return TTerminalColors::Palette256;
  return TTerminalColors::Basic;
}

}  // namespace Backends
