#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Designer {

using TArguments = std::span<const std::string>;

// An option a command takes: a flag (`--all`), or one that takes the next argument as its value
// (`--bitmap DIR`, also written `--bitmap=DIR`).
struct TOption {
  std::string_view Name;   // with its dashes
  std::string_view Value;  // what the value is, for the help; empty for a flag
  std::string_view Help;
};

// What a command was given: its operands in order, and each option with its value.
struct TCommandLine {
  std::vector<std::string> Operands;
  std::vector<std::pair<std::string, std::string>> Options;

  bool Has(std::string_view option) const;
  // Every value given to the option, in order.
  std::vector<std::string> Values(std::string_view option) const;
};

// An operand of a command, as its help explains it.
struct TOperandHelp {
  std::string_view Name;
  std::string_view Help;
};

// One command of `designer`: its name, how it is called, what it does, its help, and the code
// that does it. The handler returns the exit status, or throws one of the errors below.
struct TCommand {
  std::string_view Name;
  std::string_view Usage;  // the operands after the name
  std::string_view Summary;
  std::string_view Description;  // what `designer help NAME` says after the usage, lines ended
  std::span<const TOperandHelp> Operands = {};
  std::span<const TOption> Options = {};
  std::span<const std::string_view> Examples = {};
  bool TakesValues = false;  // its help shows how values are written
  int (*Run)(const TCommandLine& line) = nullptr;
};

// The operand of every command that reads a form file.
inline constexpr TOperandHelp FormOperand{"FORM", "the form file"};

// The option of every command that takes component classes from packages.
inline constexpr TOption PackageOption{
    "--package", "PACKAGE",
    "take component classes from PACKAGE, not from the designer's own "
    "packages (Horolan and Standard); each one adds a package"};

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
