#pragma once

#include <cstdint>

// Lets tests make one allocation of the memory manager fail, as when memory runs out.
namespace Platform {

struct TAllocationFault {
  std::int64_t countdown = -1;  // allocations to let through before failing one; -1: never
  bool failed = false;
  std::int64_t live = 0;  // blocks handed out and not yet given back
};

TAllocationFault& AllocationFault();
// Counts one allocation against the fault; false when this one is to fail.
bool TakeAllocation();

}  // namespace Platform
