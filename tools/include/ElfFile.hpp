#pragma once

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vcl/ByteReader.hpp"

// The tables of a 64-bit little-endian ELF file: its header, its segments, its sections and their
// symbols. Each record is read field by field into <elf.h>'s structure through the byte reader,
// so a damaged file raises EPackageError instead of being read out of bounds. The host's library
// reader and the build's SizeAliases both walk libraries with it.
namespace Horolan::Elf {

// <elf.h>'s records have no padding, so their sizes are those of the records in the file.
static_assert(sizeof(Elf64_Ehdr) == 64 && sizeof(Elf64_Phdr) == 56 && sizeof(Elf64_Shdr) == 64 &&
              sizeof(Elf64_Sym) == 24);

struct TSection {
  Elf64_Shdr Header;
  std::string Name;
  std::span<const std::uint8_t> Data;  // empty for a section that takes no room in the file
};

struct TSymbol {
  Elf64_Sym Fields;
  std::string Name;
  std::uint64_t At;  // where the record stands in the file, for a tool that rewrites it
};

inline Elf64_Phdr ReadSegmentHeader(System::TByteReader& in) {
  Elf64_Phdr segment{};
  in.Read(segment.p_type, "the segment type");
  in.Read(segment.p_flags, "the segment flags");
  in.Read(segment.p_offset, "the segment offset");
  in.Read(segment.p_vaddr, "the segment address");
  in.Read(segment.p_paddr, "the segment's physical address");
  in.Read(segment.p_filesz, "the segment size");
  in.Read(segment.p_memsz, "the segment's size in memory");
  in.Read(segment.p_align, "the segment alignment");
  return segment;
}

inline Elf64_Shdr ReadSectionHeader(System::TByteReader& in) {
  Elf64_Shdr section{};
  in.Read(section.sh_name, "a section name");
  in.Read(section.sh_type, "a section type");
  in.Read(section.sh_flags, "section flags");
  in.Read(section.sh_addr, "a section address");
  in.Read(section.sh_offset, "a section offset");
  in.Read(section.sh_size, "a section size");
  in.Read(section.sh_link, "a section link");
  in.Read(section.sh_info, "a section's extra information");
  in.Read(section.sh_addralign, "a section alignment");
  in.Read(section.sh_entsize, "a section's entry size");
  return section;
}

inline Elf64_Sym ReadSymbol(System::TByteReader& in) {
  Elf64_Sym symbol{};
  in.Read(symbol.st_name, "a symbol name");
  in.Read(symbol.st_info, "a symbol's kind");
  in.Read(symbol.st_other, "a symbol's visibility");
  in.Read(symbol.st_shndx, "a symbol's section");
  in.Read(symbol.st_value, "a symbol's value");
  in.Read(symbol.st_size, "a symbol's size");
  return symbol;
}

// Writes a symbol record in the field order that ReadSymbol reads it in.
inline void WriteSymbol(std::span<std::uint8_t, sizeof(Elf64_Sym)> record,
                        const Elf64_Sym& symbol) {
  auto out = record.begin();
  auto put = [&out](auto value) {
    for (std::size_t i = 0; i < sizeof value; ++i) {
      *out++ = static_cast<std::uint8_t>(value >> 8 * i);
    }
  };
  put(symbol.st_name);
  put(symbol.st_info);
  put(symbol.st_other);
  put(symbol.st_shndx);
  put(symbol.st_value);
  put(symbol.st_size);
}

class TElfFile {
 public:
  // Reads the file header; EPackageError unless the file is a 64-bit little-endian ELF file.
  explicit TElfFile(std::span<const std::uint8_t> file) : FFile(file, "ELF") {
    const auto ident = FFile.Bytes(EI_NIDENT, "the identification");
    std::copy(ident.begin(), ident.end(), FHeader.e_ident);
    if (!std::equal(ident.begin(), ident.begin() + SELFMAG, ELFMAG))
      throw System::EPackageError("ELF: no ELF signature");
    if (ident[EI_CLASS] != ELFCLASS64 || ident[EI_DATA] != ELFDATA2LSB) {
      throw System::EPackageError("ELF: not a 64-bit little-endian file");
    }
    FFile.Read(FHeader.e_type, "the file type");
    FFile.Read(FHeader.e_machine, "the machine");
    FFile.Read(FHeader.e_version, "the version");
    FFile.Read(FHeader.e_entry, "the entry point");
    FFile.Read(FHeader.e_phoff, "the segment table offset");
    FFile.Read(FHeader.e_shoff, "the section table offset");
    FFile.Read(FHeader.e_flags, "the flags");
    FFile.Read(FHeader.e_ehsize, "the header size");
    FFile.Read(FHeader.e_phentsize, "the segment entry size");
    FFile.Read(FHeader.e_phnum, "the segment count");
    FFile.Read(FHeader.e_shentsize, "the section entry size");
    FFile.Read(FHeader.e_shnum, "the section count");
    FFile.Read(FHeader.e_shstrndx, "the section name index");
  }

  const Elf64_Ehdr& Header() const { return FHeader; }

  // The program headers, which say what the loader maps.
  std::vector<Elf64_Phdr> Segments() const {
    const System::TByteReader table = Table(FHeader.e_phoff, FHeader.e_phentsize, FHeader.e_phnum,
                                            sizeof(Elf64_Phdr), "the segment table");
    std::vector<Elf64_Phdr> segments;
    for (std::size_t i = 0; i < FHeader.e_phnum; ++i) {
      System::TByteReader in =
          table.Slice(i * FHeader.e_phentsize, sizeof(Elf64_Phdr), "a segment header");
      segments.push_back(ReadSegmentHeader(in));
    }
    return segments;
  }

  // The sections, named from the section name table.
  std::vector<TSection> Sections() const {
    const System::TByteReader table = Table(FHeader.e_shoff, FHeader.e_shentsize, FHeader.e_shnum,
                                            sizeof(Elf64_Shdr), "the section table");
    std::vector<TSection> sections;
    for (std::size_t i = 0; i < FHeader.e_shnum; ++i) {
      System::TByteReader in =
          table.Slice(i * FHeader.e_shentsize, sizeof(Elf64_Shdr), "a section header");
      const Elf64_Shdr header = ReadSectionHeader(in);
      const bool inFile = header.sh_type != SHT_NOBITS;
      if (inFile &&
          (header.sh_offset > FFile.Size() || header.sh_size > FFile.Size() - header.sh_offset)) {
        FFile.Fail(header.sh_offset, "section " + std::to_string(i) + " of " +
                                         std::to_string(header.sh_size) +
                                         " bytes lies outside the file");
      }
      sections.push_back({header, {}, Contents(header, "a section").Rest()});
    }
    if (FHeader.e_shstrndx >= sections.size())
      throw System::EPackageError("ELF: the section name table is missing");
    System::TByteReader names =
        Contents(sections[FHeader.e_shstrndx].Header, "the section name table");
    for (TSection& section : sections) {
      names.Seek(section.Header.sh_name, "a section name");
      section.Name = names.Text("a section name");
    }
    return sections;
  }

  // The symbols of a symbol table among `sections`, named from its string table; the first,
  // which stands for no symbol, left out.
  std::vector<TSymbol> Symbols(const std::vector<TSection>& sections, const TSection& table) const {
    if (table.Header.sh_link >= sections.size())
      throw System::EPackageError("ELF: a symbol table has no string table");
    const std::uint64_t stride = table.Header.sh_entsize;
    if (stride < sizeof(Elf64_Sym)) {
      throw System::EPackageError("ELF: symbols of " + std::to_string(stride) +
                                  " bytes are too short");
    }
    const System::TByteReader records = Contents(table.Header, "a symbol table");
    System::TByteReader names = Contents(sections[table.Header.sh_link].Header, "a string table");
    std::vector<TSymbol> symbols;
    for (std::uint64_t i = 1; i < records.Size() / stride; ++i) {
      System::TByteReader in = records.Slice(i * stride, sizeof(Elf64_Sym), "a symbol");
      const Elf64_Sym symbol = ReadSymbol(in);
      names.Seek(symbol.st_name, "a symbol name");
      symbols.push_back({symbol, names.Text("a symbol name"), table.Header.sh_offset + i * stride});
    }
    return symbols;
  }

 private:
  // A table of `count` records, each `entrySize` bytes of which the first `recordSize` are read.
  System::TByteReader Table(std::uint64_t at, std::uint16_t entrySize, std::uint16_t count,
                            std::size_t recordSize, std::string_view what) const {
    if (count == 0)
      return FFile.Slice(0, 0, what);
    if (entrySize < recordSize) {
      throw System::EPackageError("ELF: " + std::string(what) + "'s records of " +
                                  std::to_string(entrySize) + " bytes are too short");
    }
    return FFile.Slice(at, std::uint64_t{entrySize} * count, what);
  }

  // A section's bytes in the file; none for a section that takes no room there.
  System::TByteReader Contents(const Elf64_Shdr& section, std::string_view what) const {
    if (section.sh_type == SHT_NOBITS)
      return FFile.Slice(0, 0, what);
    return FFile.Slice(section.sh_offset, section.sh_size, what);
  }

  System::TByteReader FFile;
  Elf64_Ehdr FHeader{};
};

}  // namespace Horolan::Elf
