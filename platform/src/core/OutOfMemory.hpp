#pragma once

#include <new>

#include "vcl/System.hpp"

namespace Platform {

// Runs `work`, which uses the standard library's containers; memory running out there
// reaches the caller as the platform's own exception, like everywhere else in the platform.
template <class Work>
auto WithPlatformOutOfMemory(Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    throw System::EOutOfMemory();
  }
}

}  // namespace Platform
