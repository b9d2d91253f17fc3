#include <filesystem>

#include "CheckedLibrary.hpp"

namespace Designer {

// Windows opens the library by its path: a library loaded is held open against change by the
// system, and the file is read by the check just before.
std::string CheckedLibraryPath(const std::string& path, std::span<const std::uint8_t>) {
  return std::filesystem::absolute(path).string();
}

}  // namespace Designer
