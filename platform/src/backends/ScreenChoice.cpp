/*
 * Holds one screen choice for the whole process, Any until set, atomic across threads.
 */
#include <atomic>

#include "vcl/Backends.hpp"

namespace Backends {

namespace {
std::atomic<TScreenChoice> chosen{TScreenChoice::Any};
}

void ChooseScreen(TScreenChoice choice) noexcept {
  chosen = choice;
}

TScreenChoice ChosenScreen() noexcept {
  return chosen;
}

}  // namespace Backends
