#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vcl/Packages.hpp"

namespace Designer {

// What a library file says about itself, read from the file without loading it. The spans point
// into the file's bytes, which the caller keeps.
enum class TLibraryKind : std::uint8_t { Elf, Pe };

struct TLibraryImage {
  TLibraryKind Kind = TLibraryKind::Elf;
  std::string Format;  // for people: "ELF64 x86-64 shared library"
  std::vector<System::TResource> Resources;
  // The description as single-byte text with its terminator, where the file carries one.
  std::optional<std::span<const std::uint8_t>> SingleByteDescription;
  std::vector<std::string> Exports;  // in the order of the file's export table

  // PE only: what the file imports, library by library in the import table's order, each name
  // as the table gives it ("#n" for an import by ordinal).
  struct TImportedLibrary {
    std::string Library;
    std::vector<std::string> Names;
  };
  std::vector<TImportedLibrary> Imports;
  // PE only: the base relocation table, where the file has one.
  struct TRelocations {
    std::uint32_t Rva = 0;
    std::uint32_t Size = 0;
    std::size_t Blocks = 0;
    std::size_t Entries = 0;  // padding entries included
  };
  std::optional<TRelocations> Relocations;
};

// Reads a native ELF shared library or a 32-bit PE library, whichever the file is; EPackageError
// when it is neither or when a structure runs outside the file.
TLibraryImage ReadLibraryImage(std::span<const std::uint8_t> file);

TLibraryImage ReadElfImage(std::span<const std::uint8_t> file);
TLibraryImage ReadPeImage(std::span<const std::uint8_t> file);

}  // namespace Designer
