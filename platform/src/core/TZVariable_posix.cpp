#include <unistd.h>

#include <cstring>

#include "core/TZVariable.hpp"

namespace Platform {

namespace {

// The environment and the text compare are reached here without the library's table of
// addresses, a page that a cold tick would bring in for them alone. Volatile, so that the
// compiler reads the environment's address here rather than from the table.
constinit char*** volatile processEnvironment = &environ;

[[gnu::hot]] bool SameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

}  // namespace

// setenv and putenv put a new entry in TZ's place, unsetenv moves the entries after the one it
// takes out, adding a variable writes at the end (in an array that may move): each of them
// shows here. A value written over in place shows in the comparison of the text.
[[gnu::hot]] bool TTZVariable::Moved() const {
  char** entries = *processEnvironment;
  if (entries == nullptr || entries != FEnvironment)
    return true;
  if (FIndex >= 0)
    return entries[FIndex] != FEntry || !SameText(FEntry + 3, FValue.c_str());
  return entries[FCount] != nullptr || (FCount > 0 && entries[FCount - 1] != FLast);
}

[[gnu::hot]] bool TTZVariable::Changed() {
  if (FEnvironment != nullptr && !Moved())
    return false;
  return Search();
}

// Rare: only when the environment changed. Kept out of the pages of code every tick brings in.
[[gnu::cold]] bool TTZVariable::Search() {
  char** environment = *processEnvironment;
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
