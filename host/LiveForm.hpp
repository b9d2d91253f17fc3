#pragma once

#include <functional>
#include <string>

#include "vcl/Forms.hpp"

namespace Designer {

// Saves the form being shown and says how that went, for the status line.
using TSaveForm = std::function<std::string()>;

// Shows `form` live (Forms::RunLive) with the keys of `designer run`: they turn its clocks'
// settings over and save it. Returns the exit status (0, or 128 and the signal). On a terminal
// the form is drawn there; otherwise each change of a label's text is logged as a line.
int RunWithClockKeys(Forms::TForm& form, TSaveForm save, int inputFd = 0, int outputFd = 1);

}  // namespace Designer
