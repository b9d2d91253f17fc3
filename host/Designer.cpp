// `designer`: creates, edits, shows and previews form files, and loads and inspects design
// packages.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "ClassSource.hpp"
#include "Command.hpp"
#include "CommandLine.hpp"
#include "Commands.hpp"
#include "FakeClock.hpp"
#include "Help.hpp"
#include "vcl/SysUtils.hpp"

namespace {

using Designer::TCommand;

constexpr int ExitUsage = 1;
constexpr int ExitBadInput = 2;

int RunHelp(const Designer::TCommandLine& line);

constexpr Designer::TOperandHelp HelpOperands[] = {{"COMMAND", "the command to explain"}};
constexpr std::string_view HelpExamples[] = {"designer help", "designer help set"};
const TCommand HelpCommand{
    .Name = "help",
    .Usage = "[COMMAND]",
    .Summary = "show this help, or a command's arguments, options and examples",
    .Description = "Shows the help of designer, or that of COMMAND.",
    .Operands = HelpOperands,
    .Examples = HelpExamples,
    .Run = RunHelp,
};

// The commands in the order the help lists them.
const TCommand* const Commands[] = {
    &Designer::NewCommand,     &Designer::AddCommand,
    &Designer::RemoveCommand,  &Designer::SetCommand,
    &Designer::UnsetCommand,   &Designer::ShowCommand,
    &Designer::RenderCommand,  &Designer::RunCommand,
    &Designer::EditCommand,    &Designer::ClassesCommand,
    &Designer::PropsCommand,   &Designer::PaletteCommand,
    &Designer::InspectCommand, &HelpCommand,
};

// A message may quote a form or a file: it is shown, never written raw.
void Complain(std::string_view message) {
  std::fprintf(stderr, "designer: %s\n", SysUtils::ShownMessage(message).c_str());
}

const TCommand* FindCommand(std::string_view name) {
  for (const TCommand* command : Commands) {
    if (command->Name == name)
      return command;
  }
  return nullptr;
}

std::string UnknownCommand(std::string_view name) {
  std::vector<std::string_view> names;
  for (const TCommand* command : Commands) names.push_back(command->Name);
  const std::string_view nearest = SysUtils::NearestText(name, names);
  return "unknown command '" + std::string(name) + "'" +
         (nearest.empty() ? "" : "; did you mean " + std::string(nearest) + "?") +
         " (see designer --help)";
}

int RunHelp(const Designer::TCommandLine& line) {
  if (line.Operands.size() > 1)
    throw Designer::TUsageError("help takes at most one command");
  if (line.Operands.empty()) {
    Designer::PrintHelp(stdout, Commands);
    return 0;
  }
  const TCommand* command = FindCommand(line.Operands[0]);
  if (command == nullptr)
    throw Designer::TUsageError(UnknownCommand(line.Operands[0]));
  Designer::PrintCommandHelp(stdout, *command);
  return 0;
}

// Whatever a command leaves loaded is closed when it returns, also when it fails.
struct TPackagesClosed {
  ~TPackagesClosed() { Designer::UnloadPackages(); }
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.empty()) {
    Designer::PrintUsage(stderr, Commands);
    return ExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    Designer::PrintHelp(stdout, Commands);
    return 0;
  }
  if (args[0] == "--version") {
    Designer::PrintVersion(stdout);
    return 0;
  }
  const TCommand* command = FindCommand(args[0]);
  if (command == nullptr) {
    Complain(UnknownCommand(args[0]));
    return ExitUsage;
  }
  const Designer::TArguments rest = Designer::TArguments(args).subspan(1);
  // Asking for help does nothing else: `new --help` makes no form.
  if (Designer::AsksForHelp(rest)) {
    Designer::PrintCommandHelp(stdout, *command);
    return 0;
  }
  const TPackagesClosed packagesClosed;
  try {
    const Designer::TCommandLine line = Designer::ParseCommandLine(*command, rest);
    for (const std::string& package : line.Values(Designer::PackageOption.Name))
      Designer::UsePackage(package);
    Designer::InstallClockFromEnvironment();
    return command->Run(line);
  } catch (const Designer::TUsageError& error) {
    Complain(error.what());
    std::fprintf(stderr, "usage: %s\n(designer help %.*s says more)\n",
                 Designer::UsageLine(*command).c_str(), static_cast<int>(command->Name.size()),
                 command->Name.data());
    return ExitUsage;
  } catch (const std::exception& error) {
    Complain(error.what());
    return ExitBadInput;
  }
}
