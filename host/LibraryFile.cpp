#include "LibraryFile.hpp"

#include <fstream>

#include "vcl/Packages.hpp"

namespace Designer {

std::vector<std::uint8_t> ReadLibraryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in)
    throw System::EPackageError("the library cannot be read");
  const std::streamoff size = in.tellg();
  if (size < 0)
    throw System::EPackageError("the library cannot be read");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
    throw System::EPackageError("the library cannot be read whole");
  return bytes;
}

}  // namespace Designer
