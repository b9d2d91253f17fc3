#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Designer {

// The bytes of a library file, read whole in one go; EPackageError when it cannot be read.
std::vector<std::uint8_t> ReadLibraryFile(const std::string& path);

}  // namespace Designer
