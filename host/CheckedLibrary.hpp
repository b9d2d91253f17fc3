#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Designer {

// Where the system's loader is to open a library whose bytes were checked. On this build it
// opens those very bytes, kept in a sealed memory file that nothing can change: a file swapped
// or rewritten after its check is never what runs. EPackageError when that cannot be had.
std::string CheckedLibraryPath(const std::string& path, std::span<const std::uint8_t> checked);

}  // namespace Designer
