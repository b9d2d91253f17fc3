/*
 * Holds the one table of commands that listing, lookup and the suggestion for a mistyped name all
 * read, so a command missing from it can be neither found nor suggested.
 */
#include "CommandTable.hpp"

#include <vector>

#include "Commands.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// Holds addresses, which are constant, so the table does not depend on the order in which the
// files defining the commands are initialised.
const TCommand* const Commands[] = {
    &NewCommand,   &AddCommand,     &RemoveCommand,  &SetCommand,  &UnsetCommand,
    &ShowCommand,  &RenderCommand,  &RunCommand,     &EditCommand, &ClassesCommand,
    &PropsCommand, &PaletteCommand, &InspectCommand, &HelpCommand,
};

}  // namespace

std::span<const TCommand* const> AllCommands() {
  return Commands;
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
  return "unknown command " + SysUtils::Quoted(name) + SysUtils::DidYouMean(name, names) +
         " (see designer --help)";
}

}  // namespace Designer
