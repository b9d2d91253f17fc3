#include <string_view>

#include "ElfFile.hpp"
#include "ElfLoaderTrust.hpp"
#include "LibraryImage.hpp"

// A native library: a 64-bit little-endian ELF shared object. Its resources are the resource
// file in the section ".rsrc", its single-byte description the section ".description", and its
// exports the defined global symbols of the dynamic symbol table.
namespace Designer {

// The format's tables, as the build tools that write these libraries read them.
namespace Elf = Horolan::Elf;

namespace {

std::vector<std::string> ReadExports(const Elf::TElfFile& elf,
                                     const std::vector<Elf::TSection>& sections) {
  std::vector<std::string> exports;
  for (const Elf::TSection& table : sections) {
    if (table.Header.sh_type != SHT_DYNSYM)
      continue;
    for (const Elf::TSymbol& symbol : elf.Symbols(sections, table)) {
      const int binding = ELF64_ST_BIND(symbol.Fields.st_info);
      const bool global = binding == STB_GLOBAL || binding == STB_WEAK;
      const bool visible = ELF64_ST_VISIBILITY(symbol.Fields.st_other) == STV_DEFAULT;
      if (global && visible && symbol.Fields.st_shndx != SHN_UNDEF)
        exports.push_back(symbol.Name);
    }
  }
  return exports;
}

// A library that the loader would map beyond the end of its file, as a truncated one would be,
// faults when it is touched: every loadable segment must lie within the file.
void CheckSegments(const Elf::TElfFile& elf, std::size_t fileSize) {
  const std::vector<Elf64_Phdr> segments = elf.Segments();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Elf64_Phdr& segment = segments[i];
    if (segment.p_type == PT_LOAD &&
        (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset)) {
      throw System::EPackageError("ELF: segment " + std::to_string(i) +
                                  " lies outside the file; is it cut short?");
    }
  }
}

}  // namespace

TLibraryImage ReadElfImage(std::span<const std::uint8_t> file) {
  const Elf::TElfFile elf(file);
  if (elf.Header().e_type != ET_DYN)
    throw System::EPackageError("ELF: not a shared library");
  CheckSegments(elf, file.size());
  CheckWhatTheLoaderTrusts(elf, file);

  TLibraryImage image;
  image.Format =
      elf.Header().e_machine == EM_X86_64 ? "ELF64 x86-64 shared library" : "ELF64 shared library";
  const std::vector<Elf::TSection> sections = elf.Sections();
  for (const Elf::TSection& section : sections) {
    if (section.Name == ".rsrc")
      image.Resources = System::ReadResourceFile(section.Data);
    if (section.Name == ".description")
      image.SingleByteDescription = section.Data;
  }
  image.Exports = ReadExports(elf, sections);
  return image;
}

}  // namespace Designer
