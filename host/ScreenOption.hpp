#pragma once

#include "Command.hpp"

namespace Designer {

// The options of the commands that show forms to a person: where they are shown.
inline constexpr TOption WindowOption{
    "--window", "",
    "show the forms in windows of the desktop (on Linux the X display DISPLAY names); the "
    "default where a display can be reached"};
inline constexpr TOption TerminalOption{
    "--terminal", "",
    "show the forms in the terminal (a log when it is none), even with a display"};

// Sets the screen that `line` chooses; TUsageError for both at once.
void ChooseScreenOf(const TCommandLine& line);

}  // namespace Designer
