#pragma once

#include "Command.hpp"

// Every command of `designer`, each defined in a file of its own.
namespace Designer {

extern const TCommand NewCommand;
extern const TCommand AddCommand;
extern const TCommand RemoveCommand;
extern const TCommand SetCommand;
extern const TCommand UnsetCommand;
extern const TCommand ShowCommand;
extern const TCommand RenderCommand;
extern const TCommand RunCommand;
extern const TCommand ClassesCommand;
extern const TCommand PropsCommand;
extern const TCommand PaletteCommand;
extern const TCommand InspectCommand;
extern const TCommand EditCommand;
extern const TCommand HelpCommand;

}  // namespace Designer
