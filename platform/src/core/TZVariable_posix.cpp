#include <unistd.h>

#include <cstring>

#include "core/TZVariable.hpp"

namespace Platform {

// setenv and putenv put a new entry in TZ's place, unsetenv moves the entries after the one it
// takes out, adding a variable writes at the end (in an array that may move): each of them
// shows here. A value written over in place shows in the comparison of the text.
[[gnu::hot]] bool TTZVariable::Moved() const {
  char** environment = environ;
  if (environment == nullptr || environment != FEnvironment)
    return true;
  if (FIndex >= 0)
    return environment[FIndex] != FEntry || std::strcmp(FEntry + 3, FValue.c_str()) != 0;
  return environment[FCount] != nullptr || (FCount > 0 && environment[FCount - 1] != FLast);
}

[[gnu::hot]] bool TTZVariable::Changed() {
  if (FEnvironment != nullptr && !Moved())
    return false;
  return Search();
}

// Rare: only when the environment changed. Kept out of the pages of code every tick brings in.
[[gnu::cold]] bool TTZVariable::Search() {
  char** environment = environ;
  long index = -1;
  long count = 0;
  for (; environment != nullptr && environment[count] != nullptr; ++count) {
    if (index < 0 && std::strncmp(environment[count], "TZ=", 3) == 0)
      index = count;
  }
  const char* value = index >= 0 ? environment[index] + 3 : nullptr;
  const bool changed = value == nullptr ? FSet : !FSet || FValue != value;
  if (changed) {
    FValue = value != nullptr ? value : "";  // first, for it may run out of memory
    FSet = value != nullptr;
  }
  FEnvironment = environment;
  FIndex = index;
  FEntry = index >= 0 ? environment[index] : nullptr;
  FCount = count;
  FLast = count > 0 ? environment[count - 1] : nullptr;
  return changed;
}

}  // namespace Platform
