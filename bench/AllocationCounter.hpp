#pragma once

#include <cstdint>

// Counts the heap allocations of this process: every malloc, calloc and realloc, so also every
// operator new and every block of the platform's memory manager. A benchmark reads the count
// before and after the work it measures.
namespace Bench {

std::uint64_t Allocations();

}  // namespace Bench
