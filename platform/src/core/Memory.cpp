#include <cstdlib>
#include <cstring>

#include "MemoryHook.hpp"
#include "vcl/System.hpp"

namespace Platform {

TAllocationFault& AllocationFault() {
  static TAllocationFault fault;
  return fault;
}

bool TakeAllocation() {
  TAllocationFault& fault = AllocationFault();
  if (fault.countdown < 0 || fault.countdown-- > 0)
    return true;
  fault.failed = true;
  return false;
}

}  // namespace Platform

namespace System {

void* GetMem(std::size_t size) {
  if (!Platform::TakeAllocation())
    throw EOutOfMemory();
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr)
    throw EOutOfMemory();
  ++Platform::AllocationFault().live;
  return block;
}

void* AllocMem(std::size_t size) {
  void* block = GetMem(size);
  std::memset(block, 0, size);
  return block;
}

void FreeMem(void* block) noexcept {
  if (block == nullptr)
    return;
  --Platform::AllocationFault().live;
  std::free(block);
}

}  // namespace System
