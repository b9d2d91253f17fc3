// `designer`: creates, edits, shows and previews form files, and loads and inspects design
// packages.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "ClassSource.hpp"
#include "Command.hpp"
#include "Commands.hpp"
#include "FakeClock.hpp"

namespace {

using Designer::TCommand;

// The commands in the order --help lists them.
const TCommand* const Commands[] = {
    &Designer::NewCommand,     &Designer::SetCommand,  &Designer::ShowCommand,
    &Designer::RenderCommand,  &Designer::RunCommand,  &Designer::PaletteCommand,
    &Designer::InspectCommand, &Designer::EditCommand,
};

constexpr int ExitUsage = 1;
constexpr int ExitBadInput = 2;

void PrintHelp(std::FILE* out) {
  std::fputs("usage: designer COMMAND ARGUMENTS... [--package PACKAGE]...\n\ncommands:\n", out);
  for (const TCommand* command : Commands) {
    const std::string line =
        "  designer " + std::string(command->Name) + " " + std::string(command->Usage);
    std::fprintf(out, "%-48s %.*s\n", line.c_str(), static_cast<int>(command->Summary.size()),
                 command->Summary.data());
  }
}

void Complain(std::string_view message) {
  std::fprintf(stderr, "designer: %.*s\n", static_cast<int>(message.size()), message.data());
}

const TCommand* FindCommand(std::string_view name) {
  for (const TCommand* command : Commands) {
    if (command->Name == name)
      return command;
  }
  return nullptr;
}

// Takes each "--package PATH" out of the arguments and tells the class source; the commands
// that need component classes then get them from those packages only.
void TakePackageOptions(std::vector<std::string>& args) {
  for (auto it = args.begin(); it != args.end();) {
    if (*it != "--package") {
      ++it;
      continue;
    }
    if (it + 1 == args.end())
      throw Designer::TUsageError("--package needs a package file");
    Designer::UsePackage(*(it + 1));
    it = args.erase(it, it + 2);
  }
}

// Whatever a command leaves loaded is closed when it returns, also when it fails.
struct TPackagesClosed {
  ~TPackagesClosed() { Designer::UnloadPackages(); }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.empty()) {
    Complain("no command given");
    PrintHelp(stderr);
    return ExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(stdout);
    return 0;
  }
  const TCommand* command = FindCommand(args[0]);
  if (command == nullptr) {
    Complain("unknown command '" + args[0] + "'; see designer --help");
    return ExitUsage;
  }
  const TPackagesClosed packagesClosed;
  try {
    TakePackageOptions(args);
    Designer::InstallClockFromEnvironment();
    return command->Run(Designer::TArguments(args).subspan(1));
  } catch (const Designer::TUsageError& error) {
    Complain(error.what());
    std::fprintf(stderr, "usage: designer %.*s %.*s\n", static_cast<int>(command->Name.size()),
                 command->Name.data(), static_cast<int>(command->Usage.size()),
                 command->Usage.data());
    return ExitUsage;
  } catch (const std::exception& error) {
    Complain(error.what());
    return ExitBadInput;
  }
}
