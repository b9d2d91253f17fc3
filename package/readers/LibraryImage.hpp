#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vcl/Packages.hpp"

namespace Horolan {

// What a library file says about itself, read from the file without loading it. The spans point
// into the file's bytes, which the caller keeps.
struct TLibraryImage {
  std::string Format;  // for people: "ELF64 x86-64 shared library"
  std::vector<System::TResource> Resources;
  // The description as single-byte text with its terminator, where the file carries one.
  std::optional<std::span<const std::uint8_t>> SingleByteDescription;
  std::vector<std::string> Exports;  // in the order of the file's export table
};

// Reads a native ELF shared library or a 32-bit PE library, whichever the file is; EPackageError
// when it is neither or when a structure runs outside the file.
TLibraryImage ReadLibraryImage(std::span<const std::uint8_t> file);

TLibraryImage ReadElfImage(std::span<const std::uint8_t> file);
TLibraryImage ReadPeImage(std::span<const std::uint8_t> file);

}  // namespace Horolan
