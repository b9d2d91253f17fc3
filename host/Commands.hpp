#pragma once

#include "Command.hpp"

// Every command of `designer`, each defined in a file of its own.
namespace Designer {

extern const TCommand NewCommand;
extern const TCommand SetCommand;
extern const TCommand ShowCommand;
extern const TCommand RenderCommand;
extern const TCommand PaletteCommand;
extern const TCommand InspectCommand;
extern const TCommand RunCommand;
extern const TCommand EditCommand;

}  // namespace Designer
