// A file of the controls layer that includes a file of the backends' own: the controls' folder
// of layer files holds no backends.
#include "backends/TerminalText.hpp"
