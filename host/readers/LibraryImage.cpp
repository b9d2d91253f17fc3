/*
 * Picks the reader by the file's first bytes, four for ELF and two for PE; the size is tested
 * before them, so an empty file ends in the exception.
 */
#include "LibraryImage.hpp"

#include <algorithm>
#include <array>

namespace Designer {

TLibraryImage ReadLibraryImage(std::span<const std::uint8_t> file) {
  constexpr std::array<std::uint8_t, 4> elf = {0x7F, 'E', 'L', 'F'};
  if (file.size() >= elf.size() && std::equal(elf.begin(), elf.end(), file.begin())) {
    return ReadElfImage(file);
  }
  if (file.size() >= 2 && file[0] == 'M' && file[1] == 'Z')
    return ReadPeImage(file);
  throw System::EPackageError("not a library: neither an ELF nor a PE file");
}

}  // namespace Designer
