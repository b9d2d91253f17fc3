#include <cstdlib>

#include "core/TZVariable.hpp"

namespace Platform {

// The C runtime keeps its environment as it likes: TZ is asked for by name each time.
bool TTZVariable::Changed() {
  const char* value = std::getenv("TZ");
  if (value == nullptr ? !FSet : FSet && FValue == value)
    return false;
  FValue = value != nullptr ? value : "";  // first, for it may run out of memory
  FSet = value != nullptr;
  return true;
}

}  // namespace Platform
