/*
 * Turns a command's raw arguments into operands and name-value pairs, checked against the options
 * that the command declares. Parsing goes once from left to right and stops at the first error by
 * throwing TUsageError. Help is looked for by a separate scan, which main runs before parsing.
 */
#include "CommandLine.hpp"

#include <algorithm>

#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

constexpr std::string_view EndOfOptions = "--";

// A lone "-" is an operand, while "--" passes this test and is told apart in the parser.
bool LooksLikeOption(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-';
}

// Names must match exactly, dashes included; an abbreviation is not found.
const TOption* FindOption(const TCommand& command, std::string_view name) {
  auto found = std::find_if(command.Options.begin(), command.Options.end(),
                            [&](const TOption& option) { return option.Name == name; });
  return found == command.Options.end() ? nullptr : &*found;
}

[[noreturn]] void UnknownOption(const TCommand& command, std::string_view name) {
  // Help is answered before parsing and is not looked up among the options, so it is added by hand
  // to be suggested.
  std::vector<std::string_view> names = {"--help"};
  for (const TOption& option : command.Options) names.push_back(option.Name);
  throw TUsageError(std::string(command.Name) + " takes no option " + SysUtils::Quoted(name) +
                    SysUtils::DidYouMean(name, names) +
                    " (a file whose name starts with '-' goes after --)");
}

}  // namespace

bool TCommandLine::Has(std::string_view option) const {
  return std::any_of(Options.begin(), Options.end(),
                     [&](const auto& given) { return given.first == option; });
}

// Repeated options are kept in order: `--package A --package B` gives A, then B. A caller that
// wants one value picks it itself.
std::vector<std::string> TCommandLine::Values(std::string_view option) const {
  std::vector<std::string> values;
  for (const auto& [name, value] : Options) {
    if (name == option)
      values.push_back(value);
  }
  return values;
}

// The scan does not know which options take values, so `--package --help` asks for help too.
bool AsksForHelp(TArguments arguments) {
  for (const std::string& argument : arguments) {
    if (argument == EndOfOptions)
      return false;
    if (argument == "--help" || argument == "-h")
      return true;
  }
  return false;
}

TCommandLine ParseCommandLine(const TCommand& command, TArguments arguments) {
  TCommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || !LooksLikeOption(argument)) {
      line.Operands.push_back(argument);
      continue;
    }
    // Reached only while options are still open, so a second "--" becomes an operand.
    if (argument == EndOfOptions) {
      optionsEnded = true;
      continue;
    }
    // Only the first '=' divides: `--bitmap=a=b` gives the value "a=b". Without one, substr takes
    // the whole argument as the name.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const TOption* option = FindOption(command, name);
    if (option == nullptr)
      UnknownOption(command, name);
    if (option->Value.empty()) {
      if (equals != std::string::npos)
        throw TUsageError(name + " takes no value");
      line.Options.emplace_back(name, std::string());
      continue;
    }
    if (equals != std::string::npos) {
      line.Options.emplace_back(name, argument.substr(equals + 1));
      continue;
    }
    if (i + 1 == arguments.size())
      throw TUsageError(name + " needs " + std::string(option->Value));
    // The next argument is taken whatever it looks like, even with a leading dash, and the
    // increment keeps it from being read again.
    line.Options.emplace_back(name, arguments[++i]);
  }
  return line;
}

}  // namespace Designer
