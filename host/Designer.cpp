#include <iostream>
#include <string>
#include <vector>

#include "Command.hpp"

namespace Designer {

std::span<const TCommand> Commands() {
  static const TCommand commands[] = {
      {"palette", "PACKAGE", RunPalette},
      {"inspect", "FILE", RunInspect},
  };
  return commands;
}

}  // namespace Designer

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty()) {
    for (const Designer::TCommand& command : Designer::Commands()) {
      if (command.Name == arguments.front()) {
        return command.Run(std::span(arguments).subspan(1), {std::cout, std::cerr});
      }
    }
  }
  std::cerr << "usage:\n";
  for (const Designer::TCommand& command : Designer::Commands()) {
    std::cerr << "  designer " << command.Name << " " << command.Arguments << "\n";
  }
  return Designer::ExitUsage;
}
