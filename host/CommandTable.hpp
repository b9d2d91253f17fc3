#pragma once

#include <span>
#include <string>
#include <string_view>

#include "Command.hpp"

namespace Designer {

// Every command of `designer` in the order its help and its manual page list them.
std::span<const TCommand* const> AllCommands();
// The command of that name; null when there is none.
const TCommand* FindCommand(std::string_view name);
// What `designer NAME` says for a name that is no command, with the nearest one.
std::string UnknownCommand(std::string_view name);

}  // namespace Designer
