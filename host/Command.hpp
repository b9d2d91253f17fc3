#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace Designer {

// The exit statuses of the designer: 2 for bad input or a package that fails, with one line
// "designer: WHAT: why" on the error stream.
constexpr int ExitOk = 0;
constexpr int ExitUsage = 1;
constexpr int ExitFailure = 2;

struct TStreams {
  std::ostream& Out;
  std::ostream& Err;
};

// One command of the designer: its name, its arguments for the usage text, and what it runs.
struct TCommand {
  std::string_view Name;
  std::string_view Arguments;
  int (*Run)(std::span<const std::string> arguments, TStreams streams);
};

std::span<const TCommand> Commands();

int RunPalette(std::span<const std::string> arguments, TStreams streams);
int RunInspect(std::span<const std::string> arguments, TStreams streams);

}  // namespace Designer
