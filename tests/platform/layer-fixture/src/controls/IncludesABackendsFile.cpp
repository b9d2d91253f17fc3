// A control that reaches up into a file of the backends' own.
#include "backends/TerminalText.hpp"
