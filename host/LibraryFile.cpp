#include "LibraryFile.hpp"

#include "vcl/Packages.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// No package comes near this; a file larger than that is refused before it is read.
constexpr std::size_t MaxLibrarySize = 256u << 20;

}  // namespace

std::vector<std::uint8_t> ReadLibraryFile(const std::string& path) {
  try {
    const std::string bytes = SysUtils::ReadRegularFile(path, MaxLibrarySize, "a library");
    return {bytes.begin(), bytes.end()};
  } catch (const SysUtils::EFileError& error) {
    throw System::EPackageError(error.Message());
  }
}

}  // namespace Designer
