/*
 * Routes memory requests through a replaceable pair of functions, malloc and free at first.
 */
#include <cstdlib>
#include <cstring>

#include "vcl/System.hpp"

namespace System {

namespace {

void* HeapGetMem(std::size_t size) {
  // malloc(0) may return null, which GetMem would report as EOutOfMemory.
  return std::malloc(size == 0 ? 1 : size);
}

void HeapFreeMem(void* block) noexcept {
  std::free(block);
}

constinit TMemoryManager installed{HeapGetMem, HeapFreeMem};

}  // namespace

TMemoryManager GetMemoryManager() noexcept {
  return installed;
}

// Blocks already handed out will be freed by the new manager, so it must be able to take them.
void SetMemoryManager(const TMemoryManager& manager) noexcept {
  installed = manager;
}

void* GetMem(std::size_t size) {
  void* block = installed.GetMem(size);
  if (block == nullptr)
    throw EOutOfMemory();
  return block;
}

void* AllocMem(std::size_t size) {
  void* block = GetMem(size);
  std::memset(block, 0, size);
  return block;
}

void FreeMem(void* block) noexcept {
  if (block != nullptr)
    installed.FreeMem(block);
}

}  // namespace System
