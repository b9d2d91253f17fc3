#pragma once

#include "Command.hpp"

namespace Designer {

// Whether the arguments ask for help (`--help` or `-h` before any `--`): then the command only
// shows its help and does nothing else, whatever else was given.
bool AsksForHelp(TArguments arguments);

// Sorts a command's arguments into operands and the options it takes. Anything that starts
// with '-' before a `--` is an option, never a file name; after `--` everything is an operand.
// TUsageError for an option the command does not take and for one that lacks its value.
TCommandLine ParseCommandLine(const TCommand& command, TArguments arguments);

}  // namespace Designer
