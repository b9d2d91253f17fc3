#pragma once

#include <cstdint>

// Lets tests make one allocation of the memory manager fail, as when memory runs out.
namespace Platform {

struct TAllocationFault {
  std::int64_t countdown = -1;  // allocations to let through before failing one; -1: never
  bool failed = false;
};

TAllocationFault& AllocationFault();
// Counts one allocation against the fault; false when this one is to fail.
bool TakeAllocation();

}  // namespace Platform
