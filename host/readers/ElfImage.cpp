#include <string_view>

#include "LibraryImage.hpp"
#include "vcl/ByteReader.hpp"

// A native library: a 64-bit little-endian ELF shared object. Its resources are the resource
// file in the section ".rsrc", its single-byte description the section ".description", and its
// exports the defined global symbols of the dynamic symbol table.
namespace Horolan {

namespace {

constexpr std::uint16_t SharedObject = 3;
constexpr std::uint32_t NoBits = 8;
constexpr std::uint32_t DynamicSymbols = 11;
constexpr std::size_t SectionHeaderSize = 64;
constexpr std::size_t SymbolSize = 24;

struct TSection {
  std::string Name;
  std::uint32_t Type;
  std::uint32_t Link;
  std::span<const std::uint8_t> Data;
};

// A section's bytes; EPackageError when they lie outside the file.
std::span<const std::uint8_t> SectionData(std::span<const std::uint8_t> file, std::uint64_t offset,
                                          std::uint64_t size, std::size_t index) {
  if (offset > file.size() || size > file.size() - offset) {
    throw System::EPackageError("ELF: section " + std::to_string(index) + " lies outside the file");
  }
  return file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

std::string NameAt(std::span<const std::uint8_t> table, std::uint32_t offset,
                   std::string_view what) {
  System::TByteReader in(table, what);
  if (offset >= table.size())
    in.Fail(offset, "a name lies outside its string table");
  in.Seek(offset, "a name");
  return in.Text("a name");
}

std::vector<TSection> ReadSections(std::span<const std::uint8_t> file) {
  const System::TByteReader elf(file, "ELF");
  System::TByteReader header = elf.From(0x28, "the header");
  const std::uint64_t tableAt = header.QWord("the section table offset");
  System::TByteReader sizes = elf.From(0x3A, "the header");
  const std::uint16_t entrySize = sizes.Word("the section entry size");
  const std::uint16_t count = sizes.Word("the section count");
  const std::uint16_t namesIndex = sizes.Word("the section name index");
  if (count == 0)
    return {};
  if (entrySize < SectionHeaderSize) {
    throw System::EPackageError("ELF: section headers of " + std::to_string(entrySize) +
                                " bytes are too short");
  }
  if (tableAt > file.size() || std::uint64_t{entrySize} * count > file.size() - tableAt) {
    throw System::EPackageError("ELF: the section table lies outside the file");
  }
  std::vector<TSection> sections;
  std::vector<std::uint32_t> nameOffsets;
  for (std::size_t i = 0; i < count; ++i) {
    System::TByteReader in = elf.From(tableAt + i * entrySize, "the section table");
    nameOffsets.push_back(in.DWord("a section name"));
    const std::uint32_t type = in.DWord("a section type");
    in.QWord("section flags");
    in.QWord("a section address");
    const std::uint64_t offset = in.QWord("a section offset");
    const std::uint64_t size = in.QWord("a section size");
    const std::uint32_t link = in.DWord("a section link");
    const auto data =
        type == NoBits ? std::span<const std::uint8_t>() : SectionData(file, offset, size, i);
    sections.push_back({{}, type, link, data});
  }
  if (namesIndex >= sections.size()) {
    throw System::EPackageError("ELF: the section name table is missing");
  }
  for (std::size_t i = 0; i < sections.size(); ++i) {
    sections[i].Name = NameAt(sections[namesIndex].Data, nameOffsets[i], "ELF section names");
  }
  return sections;
}

std::vector<std::string> ReadExports(const std::vector<TSection>& sections) {
  std::vector<std::string> exports;
  for (const TSection& symbols : sections) {
    if (symbols.Type != DynamicSymbols)
      continue;
    if (symbols.Link >= sections.size()) {
      throw System::EPackageError("ELF: the dynamic symbols have no string table");
    }
    const auto names = sections[symbols.Link].Data;
    for (std::size_t at = SymbolSize; at + SymbolSize <= symbols.Data.size(); at += SymbolSize) {
      System::TByteReader in =
          System::TByteReader(symbols.Data, "ELF dynamic symbols").From(at, "a symbol");
      const std::uint32_t name = in.DWord("a symbol name");
      const std::uint8_t info = in.Byte("a symbol's kind");
      const std::uint8_t other = in.Byte("a symbol's visibility");
      const std::uint16_t section = in.Word("a symbol's section");
      const int binding = info >> 4;
      const bool global = binding == 1 || binding == 2;
      const bool visible = (other & 3) == 0;
      if (global && visible && section != 0) {
        exports.push_back(NameAt(names, name, "ELF symbol names"));
      }
    }
  }
  return exports;
}

// A library that the loader would map beyond the end of its file, as a truncated one would be,
// faults when it is touched: every loadable segment must lie within the file.
void CheckSegments(std::span<const std::uint8_t> file) {
  constexpr std::uint32_t Loadable = 1;
  constexpr std::size_t ProgramHeaderSize = 56;
  const System::TByteReader elf(file, "ELF");
  System::TByteReader header = elf.From(0x20, "the header");
  const std::uint64_t tableAt = header.QWord("the segment table offset");
  System::TByteReader sizes = elf.From(0x36, "the header");
  const std::uint16_t entrySize = sizes.Word("the segment entry size");
  const std::uint16_t count = sizes.Word("the segment count");
  if (count == 0)
    return;
  if (entrySize < ProgramHeaderSize)
    throw System::EPackageError("ELF: segment headers are too short");
  if (tableAt > file.size() || std::uint64_t{entrySize} * count > file.size() - tableAt) {
    throw System::EPackageError("ELF: the segment table lies outside the file");
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(tableAt) + std::size_t{entrySize} * i;
    System::TByteReader segment = elf.From(at, "a segment header");
    const std::uint32_t type = segment.DWord("the segment type");
    segment.Seek(8, "the segment offset");
    const std::uint64_t offset = segment.QWord("the segment offset");
    segment.Seek(32, "the segment size");
    const std::uint64_t size = segment.QWord("the segment size");
    if (type == Loadable && (offset > file.size() || size > file.size() - offset)) {
      throw System::EPackageError("ELF: segment " + std::to_string(i) +
                                  " lies outside the file; is it cut short?");
    }
  }
}

}  // namespace

TLibraryImage ReadElfImage(std::span<const std::uint8_t> file) {
  System::TByteReader ident(file, "ELF header");
  ident.Bytes(4, "the signature");
  const std::uint8_t elfClass = ident.Byte("the class");
  const std::uint8_t encoding = ident.Byte("the byte order");
  if (elfClass != 2 || encoding != 1) {
    throw System::EPackageError("ELF: not a 64-bit little-endian file");
  }
  System::TByteReader kind = ident.From(16, "the header");
  const std::uint16_t type = kind.Word("the file type");
  const std::uint16_t machine = kind.Word("the machine");
  if (type != SharedObject)
    throw System::EPackageError("ELF: not a shared library");

  CheckSegments(file);
  TLibraryImage image;
  image.Format = machine == 62 ? "ELF64 x86-64 shared library" : "ELF64 shared library";
  const std::vector<TSection> sections = ReadSections(file);
  for (const TSection& section : sections) {
    if (section.Name == ".rsrc")
      image.Resources = System::ReadResourceFile(section.Data);
    if (section.Name == ".description")
      image.SingleByteDescription = section.Data;
  }
  image.Exports = ReadExports(sections);
  return image;
}

}  // namespace Horolan
