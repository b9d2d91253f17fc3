#include "ElfLoaderTrust.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "vcl/Packages.hpp"

namespace Designer {

namespace {

namespace Elf = Horolan::Elf;

// More than any package maps: a larger image is refused before the loader reserves it.
constexpr std::uint64_t MaxImageSize = std::uint64_t{1} << 30;

[[noreturn]] void Refuse(const std::string& what) {
  throw System::EPackageError("ELF: " + what);
}

// The loadable segments: where each lies in memory, and how much of it the file fills.
class TImage {
 public:
  TImage(const std::vector<Elf64_Phdr>& segments, std::size_t fileSize) {
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const Elf64_Phdr& s = segments[i];
      if (s.p_type != PT_LOAD)
        continue;
      const std::string name = "loadable segment " + std::to_string(i);
      if (s.p_filesz > s.p_memsz)
        Refuse(name + " holds more of the file than of memory");
      if (s.p_memsz > MaxImageSize || s.p_vaddr > MaxImageSize || s.p_offset > fileSize ||
          s.p_filesz > fileSize - s.p_offset)
        Refuse(name + " lies outside the file or the image");
      FLoads.push_back(s);
      FEnd = std::max(FEnd, s.p_vaddr + s.p_memsz);
    }
    if (FLoads.empty())
      Refuse("no loadable segment");
    if (FEnd > MaxImageSize)
      Refuse("an image larger than any library");
  }

  // Where `size` bytes at `address` stand in the file, if the file fills them all.
  std::optional<std::uint64_t> FileOffset(std::uint64_t address, std::uint64_t size) const {
    for (const Elf64_Phdr& s : FLoads) {
      if (address >= s.p_vaddr && address - s.p_vaddr <= s.p_filesz &&
          size <= s.p_filesz - (address - s.p_vaddr))
        return s.p_offset + (address - s.p_vaddr);
    }
    return std::nullopt;
  }
  // Whether `size` bytes at `address` are mapped, filled from the file or not.
  bool Maps(std::uint64_t address, std::uint64_t size) const {
    return std::any_of(FLoads.begin(), FLoads.end(), [&](const Elf64_Phdr& s) {
      return address >= s.p_vaddr && address - s.p_vaddr <= s.p_memsz &&
             size <= s.p_memsz - (address - s.p_vaddr);
    });
  }

 private:
  std::vector<Elf64_Phdr> FLoads;
  std::uint64_t FEnd = 0;
};

struct TDynamic {
  std::optional<std::uint64_t> Values[DT_NUM];
  std::optional<std::uint64_t> GnuHash;
  std::optional<std::uint64_t> VerSym;
  std::optional<std::uint64_t> VerNeed;
  std::optional<std::uint64_t> VerDef;
};

std::uint64_t Value(const TDynamic& d, int tag) {
  return d.Values[tag].value_or(0);
}

// A table the dynamic section names by its address and size: all of it must come from the file.
std::uint64_t TableAt(const TImage& image, std::uint64_t address, std::uint64_t size,
                      const char* what) {
  const auto offset = image.FileOffset(address, size);
  if (!offset)
    Refuse(std::string(what) + ": the table lies outside the library's image");
  return *offset;
}

// Each relocation of a table writes 8 bytes at its offset, which must be mapped, and names a
// symbol of the symbol table.
void CheckRelocations(const TImage& image, std::span<const std::uint8_t> file, std::uint64_t at,
                      std::uint64_t size, std::uint64_t entrySize, std::uint64_t symbols,
                      const char* what) {
  if (size == 0)
    return;
  if (entrySize < 16)
    Refuse(std::string(what) + ": relocations of " + std::to_string(entrySize) + " bytes");
  const std::uint64_t offset = TableAt(image, at, size, what);
  System::TByteReader table(file.subspan(offset, size), "ELF");
  for (std::uint64_t i = 0; i + entrySize <= size; i += entrySize) {
    System::TByteReader in = table.Slice(i, 16, "a relocation");
    const auto place = in.Number<std::uint64_t>("the relocation's place");
    const auto info = in.Number<std::uint64_t>("the relocation's symbol");
    if (!image.Maps(place, 8))
      Refuse(std::string(what) + ": relocation " + std::to_string(i / entrySize) +
             " writes outside the library's image");
    if (ELF64_R_SYM(info) != 0 && ELF64_R_SYM(info) >= symbols)
      Refuse(std::string(what) + ": relocation " + std::to_string(i / entrySize) +
             " names a symbol past the symbol table");
  }
}

// The packed relative relocations: an even entry is a place the loader writes, an odd one a
// bitmap of the 63 words after the last place, each set bit one more place.
void CheckRelativeRelocations(const TImage& image, std::span<const std::uint8_t> file,
                              std::uint64_t at, std::uint64_t size) {
  if (size == 0)
    return;
  const std::uint64_t offset = TableAt(image, at, size, "the relative relocations");
  System::TByteReader table(file.subspan(offset, size), "ELF");
  std::uint64_t next = 0;
  while (table.Left() >= 8) {
    const auto entry = table.Number<std::uint64_t>("a relative relocation");
    if ((entry & 1) == 0) {
      if (!image.Maps(entry, 8))
        Refuse("the relative relocations write outside the library's image");
      next = entry + 8;
      continue;
    }
    for (int bit = 1; bit < 64; ++bit) {
      if ((entry >> bit & 1) != 0 && !image.Maps(next + (bit - 1) * 8u, 8))
        Refuse("the relative relocations write outside the library's image");
    }
    next += 63 * 8;
  }
}

}  // namespace

void CheckWhatTheLoaderTrusts(const Elf::TElfFile& elf, std::span<const std::uint8_t> file) {
  const std::vector<Elf64_Phdr> segments = elf.Segments();
  const TImage image(segments, file.size());
  const auto dynamicSegment = std::find_if(
      segments.begin(), segments.end(), [](const Elf64_Phdr& s) { return s.p_type == PT_DYNAMIC; });
  if (dynamicSegment == segments.end())
    Refuse("no dynamic section");
  const auto dynamicAt = image.FileOffset(dynamicSegment->p_vaddr, dynamicSegment->p_memsz);
  if (!dynamicAt || dynamicSegment->p_memsz < sizeof(Elf64_Dyn))
    Refuse("the dynamic section lies outside the library's image");

  TDynamic d;
  System::TByteReader entries(file.subspan(*dynamicAt, dynamicSegment->p_memsz), "ELF");
  bool ended = false;
  while (entries.Left() >= sizeof(Elf64_Dyn)) {
    const auto tag = static_cast<std::int64_t>(entries.Number<std::uint64_t>("a dynamic tag"));
    const auto value = entries.Number<std::uint64_t>("a dynamic value");
    if (tag == DT_NULL) {
      ended = true;
      break;
    }
    if (tag > 0 && tag < DT_NUM && tag != DT_NEEDED)
      d.Values[tag] = value;
    if (tag == DT_GNU_HASH)
      d.GnuHash = value;
  }
  if (!ended)
    Refuse("the dynamic section has no end");

  // The tables the loader reads whole.
  TableAt(image, Value(d, DT_STRTAB), Value(d, DT_STRSZ), "the dynamic string table");
  const struct {
    int Address;
    int Size;
    const char* What;
  } tables[] = {{DT_INIT_ARRAY, DT_INIT_ARRAYSZ, "the initializers"},
                {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, "the finalizers"},
                {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, "the pre-initializers"}};
  for (const auto& t : tables) {
    if (d.Values[t.Address] && !image.Maps(*d.Values[t.Address], Value(d, t.Size)))
      Refuse(std::string(t.What) + " lie outside the library's image");
  }
  for (const auto& [tag, what] :
       {std::pair{DT_SYMTAB, "the dynamic symbol table"},
        std::pair{DT_HASH, "the symbol hash table"}, std::pair{DT_INIT, "the initializer"},
        std::pair{DT_FINI, "the finalizer"}, std::pair{DT_PLTGOT, "the global offset table"}}) {
    if (d.Values[tag] && !image.Maps(*d.Values[tag], 1))
      Refuse(std::string(what) + ": the table lies outside the library's image");
  }
  if (d.GnuHash && !image.Maps(*d.GnuHash, 16))
    Refuse("the symbol hash table lies outside the library's image");

  // How many symbols the relocations may name: the dynamic symbol table's section says, as the
  // linker wrote it; without sections, the table may run to the end of the image's file part.
  std::uint64_t symbols = 0;
  for (const Elf::TSection& section : elf.Sections()) {
    if (section.Header.sh_type == SHT_DYNSYM && section.Header.sh_entsize >= sizeof(Elf64_Sym))
      symbols = section.Header.sh_size / section.Header.sh_entsize;
  }
  if (d.Values[DT_SYMTAB] && symbols > 0 &&
      !image.FileOffset(*d.Values[DT_SYMTAB], symbols * sizeof(Elf64_Sym)))
    Refuse("the dynamic symbol table lies outside the library's image");
  if (symbols == 0)
    symbols = std::uint64_t{1} << 32;

  CheckRelocations(image, file, Value(d, DT_RELA), Value(d, DT_RELASZ),
                   d.Values[DT_RELAENT].value_or(sizeof(Elf64_Rela)), symbols, "the relocations");
  const bool pltRela = d.Values[DT_PLTREL].value_or(DT_RELA) == DT_RELA;
  CheckRelocations(image, file, Value(d, DT_JMPREL), Value(d, DT_PLTRELSZ),
                   pltRela ? sizeof(Elf64_Rela) : sizeof(Elf64_Rel), symbols,
                   "the procedure linkage relocations");
  CheckRelocations(image, file, Value(d, DT_REL), Value(d, DT_RELSZ),
                   d.Values[DT_RELENT].value_or(sizeof(Elf64_Rel)), symbols,
                   "the relocations without addends");
  CheckRelativeRelocations(image, file, Value(d, DT_RELR), Value(d, DT_RELRSZ));
}

}  // namespace Designer
