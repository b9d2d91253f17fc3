#include "ScreenOption.hpp"

#include "vcl/Backends.hpp"

namespace Designer {

void ChooseScreenOf(const TCommandLine& line) {
  const bool window = line.Has(WindowOption.Name);
  const bool terminal = line.Has(TerminalOption.Name);
  if (window && terminal)
    throw TUsageError("--window and --terminal choose two screens; give one");
  Backends::ChooseScreen(window     ? Backends::TScreenChoice::Window
                         : terminal ? Backends::TScreenChoice::Terminal
                                    : Backends::TScreenChoice::Any);
}

}  // namespace Designer
