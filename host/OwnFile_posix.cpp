#include <system_error>

#include "OwnFile.hpp"

namespace Designer {

const TLibraryKind OwnLibraryKind = TLibraryKind::Elf;

std::filesystem::path OwnFile() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace Designer
