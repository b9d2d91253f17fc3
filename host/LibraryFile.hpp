#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Designer {

// The bytes of a library file, read whole in one go once it is known to be a regular file of at
// most the size of any library; EPackageError with the system's reason when it cannot be read.
std::vector<std::uint8_t> ReadLibraryFile(const std::string& path);

}  // namespace Designer
