#pragma once

#include <string>

namespace Platform {

// The TZ variable of the environment, watched for a new value at every new second. Finding it
// means searching the whole environment, each entry a line of memory to bring in when the caches
// are cold, so where the system lets it the watch looks again only at the entry where TZ was
// found, or at the end where it would be added, and searches only when that has moved.
class TTZVariable {
 public:
  // Whether TZ holds another value than at the last call, or was set or unset since; the new
  // value is kept. Before the first call TZ counts as unset.
  bool Changed();

 private:
  bool Moved() const;  // whether TZ's entry may no longer be where it was found
  bool Search();       // finds TZ again and keeps where; whether its value changed

  bool FSet = false;
  std::string FValue;
  // Where the value was found: the environment's array, TZ's entry in it and its place or,
  // when TZ was not set, the number of entries and the last of them.
  char** FEnvironment = nullptr;
  long FIndex = -1;
  const char* FEntry = nullptr;
  long FCount = 0;
  const char* FLast = nullptr;
};

}  // namespace Platform
