/*
 * Answers `designer help`: without an operand it prints the help of the whole program from the
 * command table, with one it looks that command up and prints its own help.
 */
#include "CommandTable.hpp"
#include "Commands.hpp"
#include "Help.hpp"

namespace Designer {

namespace {

int RunHelp(const TCommandLine& line) {
  if (line.Operands.size() > 1)
    throw TUsageError("help takes at most one command");
  if (line.Operands.empty()) {
    PrintHelp(stdout, AllCommands());
    return 0;
  }
  // A null result means no command has that name; the usage error leaves before anything is
  // printed.
  const TCommand* command = FindCommand(line.Operands[0]);
  if (command == nullptr)
    throw TUsageError(UnknownCommand(line.Operands[0]));
  PrintCommandHelp(stdout, *command);
  return 0;
}

constexpr TOperandHelp Operands[] = {{"COMMAND", "the command to explain"}};
constexpr std::string_view Examples[] = {"designer help", "designer help set"};

}  // namespace

const TCommand HelpCommand{
    .Name = "help",
    .Usage = "[COMMAND]",
    .Summary = "show this help, or a command's arguments, options and examples",
    .Description = "Shows the help of designer, or that of COMMAND.",
    .Operands = Operands,
    .Examples = Examples,
    .Run = RunHelp,
};

}  // namespace Designer
