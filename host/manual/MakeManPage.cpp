// Writes the manual page designer(1) to the file given, from the designer's own help: the build
// runs it, so the page says what the program prints.
#include <cstdio>

#include "CommandTable.hpp"
#include "Help.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeManPage OUTPUT\n");
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  Designer::PrintManPage(out, Designer::AllCommands());
  return std::fclose(out) == 0 ? 0 : 2;
}
