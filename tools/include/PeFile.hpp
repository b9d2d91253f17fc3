#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vcl/ByteReader.hpp"

// The headers of a 32-bit Windows (PE32) file: its file header, its data directories and its
// section table, each read field by field through the byte reader, so a damaged file raises
// EPackageError instead of being read out of bounds. The host's library reader and the build's
// SetDescriptionEntry both read libraries with it.
namespace Horolan::Pe {

inline constexpr std::uint16_t DosSignature = 0x5A4D;     // "MZ"
inline constexpr std::uint32_t PeSignature = 0x00004550;  // "PE\0\0"
inline constexpr std::uint16_t Pe32Magic = 0x10B;
inline constexpr std::uint32_t SectionWritable = 0x80000000;

struct TDirectory {
  std::uint32_t Rva = 0;
  std::uint32_t Size = 0;
  std::uint64_t At = 0;  // where the entry stands in the file, for a tool that rewrites it
};

struct TSection {
  std::uint32_t VirtualAddress;
  std::uint32_t Characteristics;
  System::TByteReader Raw;  // the section's bytes in the file, as far as they are section data
};

struct THeaders {
  std::uint16_t Machine = 0;
  std::uint16_t Characteristics = 0;
  std::vector<TDirectory> Directories;
  std::vector<TSection> Sections;
};

inline THeaders ReadHeaders(const System::TByteReader& file) {
  System::TByteReader dos = file;
  if (dos.Word("the DOS signature") != DosSignature)
    throw System::EPackageError("PE: no DOS signature");
  dos.Seek(0x3C, "the new header offset");
  const std::uint32_t peAt = dos.DWord("the new header offset");
  System::TByteReader pe = file.From(peAt, "the PE header");
  if (pe.DWord("the signature") != PeSignature)
    throw System::EPackageError("PE: no PE signature behind the DOS header");
  THeaders headers;
  headers.Machine = pe.Word("the machine");
  const std::uint16_t sectionCount = pe.Word("the section count");
  pe.Bytes(12, "the file header");
  const std::uint16_t optionalSize = pe.Word("the optional header size");
  headers.Characteristics = pe.Word("the characteristics");

  const std::size_t optionalAt = peAt + pe.At();
  System::TByteReader optional = file.From(optionalAt, "the optional header");
  optional = optional.Slice(0, std::min<std::size_t>(optional.Size(), optionalSize),
                            "the optional header");
  if (optional.Word("the magic") != Pe32Magic)
    throw System::EPackageError("PE: not a 32-bit (PE32) optional header");
  optional.Bytes(90, "the optional header");
  const std::uint32_t directoryCount = optional.DWord("the directory count");
  for (std::uint32_t i = 0; i < directoryCount && optional.Left() >= 8; ++i) {
    TDirectory directory;
    directory.At = optionalAt + optional.At();
    directory.Rva = optional.DWord("a data directory");
    directory.Size = optional.DWord("a data directory");
    headers.Directories.push_back(directory);
  }

  System::TByteReader table = file.From(optionalAt + optionalSize, "the section table");
  for (std::uint16_t i = 0; i < sectionCount; ++i) {
    table.Bytes(8, "a section name");
    const std::uint32_t virtualSize = table.DWord("a section size");
    const std::uint32_t virtualAddress = table.DWord("a section address");
    const std::uint32_t rawSize = table.DWord("a section's file size");
    const std::uint32_t rawAt = table.DWord("a section's file offset");
    table.Bytes(12, "a section's relocations and line numbers");
    const std::uint32_t characteristics = table.DWord("a section's characteristics");
    if (rawAt > file.Size() || rawSize > file.Size() - rawAt) {
      file.Fail(rawAt, "section " + std::to_string(i) + " of " + std::to_string(rawSize) +
                           " bytes lies outside the file");
    }
    // Bytes beyond the section's size in memory are file padding, not section data.
    const std::uint32_t used = virtualSize != 0 ? std::min(virtualSize, rawSize) : rawSize;
    headers.Sections.push_back(
        {virtualAddress, characteristics, file.Slice(rawAt, used, "a section")});
  }
  return headers;
}

}  // namespace Horolan::Pe
