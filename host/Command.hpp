#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Designer {

using TArguments = std::span<const std::string>;

// One command of `designer`: its name, how it is called, what it does, and the code that does
// it. The handler returns the exit status, or throws one of the errors below.
struct TCommand {
  std::string_view Name;
  std::string_view Usage;  // the arguments after the name
  std::string_view Summary;
  int (*Run)(TArguments arguments);
};

// The command line itself is wrong: exit status 1, with the command's usage.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The input (a form file, a value, the environment) is wrong: exit status 2.
class TInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Designer
