#pragma once

#include <string>
#include <string_view>

// How the platform's export names are spelled. The rule itself is described in
// tools/README.md; this header holds the two pieces that more than one program needs.
namespace Horolan {

// The GNU tools read "name@VERSION" as a versioned symbol, so an ELF library cannot carry an
// "@" in an export name; there it is spelled "%", a character no export name uses otherwise.
// PE export tables carry every character and keep the "@".
constexpr char ElfAtSign = '%';

inline std::string SpellForElf(std::string_view name) {
  std::string spelled(name);
  for (char& c : spelled) {
    if (c == '@')
      c = ElfAtSign;
  }
  return spelled;
}

// The export of a module's registration procedure, a procedure without arguments ("v").
inline std::string RegisterEntryName(std::string_view module) {
  return std::string(module) + ".Register$v";
}

}  // namespace Horolan
