#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "LibraryImage.hpp"
#include "PeFile.hpp"
#include "vcl/ByteReader.hpp"

// A 32-bit Windows library in the PE format. Data directory 0 holds the export table, 1 the
// import table, 2 the resource tree (type, then name, then language), 5 the base relocations
// and 7 the single-byte description.
namespace Designer {

// The format's tables, as the build tools that write these libraries read them.
namespace Pe = Horolan::Pe;

namespace {

constexpr std::uint16_t DllFlag = 0x2000;
constexpr std::size_t ExportDirectory = 0;
constexpr std::size_t ImportDirectory = 1;
constexpr std::size_t ResourceDirectory = 2;
constexpr std::size_t RelocationDirectory = 5;
constexpr std::size_t DescriptionDirectory = 7;

class TPeFile {
 public:
  explicit TPeFile(std::span<const std::uint8_t> file) : FHeaders(Pe::ReadHeaders({file, "PE"})) {
    if (FHeaders.Machine != 0x14C)
      throw System::EPackageError("PE: not a 32-bit x86 file");
    if ((FHeaders.Characteristics & DllFlag) == 0)
      throw System::EPackageError("PE: not a library");
  }

  const Pe::TDirectory& Directory(std::size_t index) const {
    static const Pe::TDirectory none;
    return index < FHeaders.Directories.size() ? FHeaders.Directories[index] : none;
  }

  // A reader of the file from `rva` to the end of its section, as far as the file holds it.
  System::TByteReader At(std::uint32_t rva, std::string_view what) const {
    for (const Pe::TSection& s : FHeaders.Sections) {
      if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.Raw.Size()) {
        return s.Raw.From(rva - s.VirtualAddress, what);
      }
    }
    throw System::EPackageError("PE: " + std::string(what) + " at address " + Hex(rva) +
                                " lies in no section of the file");
  }
  // A reader of the `size` bytes at `rva`, which must lie in one section.
  System::TByteReader At(std::uint32_t rva, std::uint32_t size, std::string_view what) const {
    const System::TByteReader rest = At(rva, what);
    if (size > rest.Size()) {
      throw System::EPackageError("PE: " + std::string(what) + " at address " + Hex(rva) +
                                  " runs past the end of its section");
    }
    return rest.Slice(0, size, what);
  }

  static std::string Hex(std::uint32_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text.push_back(digits[(value >> shift) & 0xF]);
    return text;
  }

 private:
  Pe::THeaders FHeaders;
};

std::vector<std::string> ReadExports(const TPeFile& pe) {
  const Pe::TDirectory& dir = pe.Directory(ExportDirectory);
  if (dir.Rva == 0)
    return {};
  System::TByteReader table = pe.At(dir.Rva, "the export directory");
  table.Bytes(24, "the export directory");
  const std::uint32_t nameCount = table.DWord("the name count");
  table.DWord("the address table");
  const std::uint32_t namesRva = table.DWord("the name table");
  System::TByteReader names = pe.At(namesRva, "the export name table");
  if (nameCount > names.Size() / 4) {
    throw System::EPackageError("PE: the export name count " + std::to_string(nameCount) +
                                " runs past the end of its section");
  }
  std::vector<std::string> exports;
  for (std::uint32_t i = 0; i < nameCount; ++i) {
    const std::uint32_t rva = names.DWord("an export name");
    exports.push_back(pe.At(rva, "an export name").Text("an export name"));
  }
  return exports;
}

// One descriptor of 20 bytes per library, ended by an empty one; each names its library and
// points at a zero-ended list of imports, each an ordinal (high bit set) or a hint and a name.
std::vector<TLibraryImage::TImportedLibrary> ReadImports(const TPeFile& pe) {
  const Pe::TDirectory& dir = pe.Directory(ImportDirectory);
  std::vector<TLibraryImage::TImportedLibrary> imports;
  if (dir.Rva == 0)
    return imports;
  System::TByteReader table = pe.At(dir.Rva, "the import directory");
  for (;;) {
    const std::uint32_t lookup = table.DWord("an import descriptor");
    table.Bytes(8, "an import descriptor");
    const std::uint32_t nameRva = table.DWord("an import descriptor");
    const std::uint32_t slots = table.DWord("an import descriptor");
    if (lookup == 0 && nameRva == 0 && slots == 0)
      break;
    TLibraryImage::TImportedLibrary library;
    library.Library = pe.At(nameRva, "an import's library name").Text("an import's library name");
    System::TByteReader list = pe.At(lookup != 0 ? lookup : slots, "an import list");
    for (std::uint32_t entry = list.DWord("an import"); entry != 0;
         entry = list.DWord("an import")) {
      if ((entry & 0x80000000u) != 0) {
        library.Names.push_back("#" + std::to_string(entry & 0xFFFFu));
        continue;
      }
      System::TByteReader name = pe.At(entry, "an import's name");
      name.Word("an import's hint");
      library.Names.push_back(name.Text("an import's name"));
    }
    imports.push_back(std::move(library));
  }
  return imports;
}

// Blocks of a page address, the block's size and 16-bit entries, one after another.
TLibraryImage::TRelocations ReadRelocations(const TPeFile& pe, const Pe::TDirectory& dir) {
  TLibraryImage::TRelocations relocations{dir.Rva, dir.Size};
  System::TByteReader blocks = pe.At(dir.Rva, dir.Size, "the base relocations");
  while (blocks.Left() > 0) {
    blocks.DWord("a relocation block's page");
    const std::uint32_t size = blocks.DWord("a relocation block's size");
    if (size < 8 || (size - 8) > blocks.Left()) {
      throw System::EPackageError("PE: a relocation block of " + std::to_string(size) +
                                  " bytes runs past the table");
    }
    blocks.Bytes(size - 8, "a relocation block");
    ++relocations.Blocks;
    relocations.Entries += (size - 8) / 2;
  }
  return relocations;
}

// The resource tree: three levels of directories, offsets counted from the tree's start. Each
// directory is read once at most: a tree whose entries share a directory (or loop back to one) is
// refused. Names may be shared, as linkers share a name used under several types; each is read
// once, and all the names listed together may not exceed the tree's size. So the work and what
// it yields stay within the file's size however its entries point.
class TResourceTree {
 public:
  TResourceTree(const TPeFile& pe, const System::TByteReader& tree) : FPe(pe), FTree(tree) {}

  std::vector<System::TResource> Read() {
    std::vector<System::TResource> resources;
    for (const TEntry& type : Directory(0, "the type directory")) {
      if (!type.Subdirectory)
        Fail(type.Offset, "a resource type without a directory");
      for (const TEntry& name : Directory(type.Offset, "a name directory")) {
        if (!name.Subdirectory)
          Fail(name.Offset, "a resource name without a directory");
        for (const TEntry& language : Directory(name.Offset, "a language directory")) {
          if (language.Subdirectory)
            Fail(language.Offset, "a fourth level of resources");
          System::TByteReader data = FTree.From(language.Offset, "a resource data entry");
          const std::uint32_t rva = data.DWord("a resource's address");
          const std::uint32_t size = data.DWord("a resource's size");
          resources.push_back({static_cast<std::uint16_t>(type.Id), name.Name,
                               static_cast<std::uint16_t>(language.Id),
                               FPe.At(rva, size, "a resource's data").Rest()});
        }
      }
    }
    return resources;
  }

 private:
  struct TEntry {
    std::uint32_t Id;
    std::string Name;  // the text name, or "#n" for a number
    bool Subdirectory;
    std::uint32_t Offset;
  };

  std::vector<TEntry> Directory(std::uint32_t offset, std::string_view what) {
    if (!FVisited.insert(offset).second)
      Fail(offset, std::string(what) + " that another entry holds already");
    System::TByteReader in = FTree.From(offset, what);
    in.Bytes(12, what);
    const std::uint32_t count = in.Word(what) + std::uint32_t{in.Word(what)};
    if (count > in.Left() / 8)
      Fail(offset, std::string(what) + " runs past the end");
    std::vector<TEntry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t id = in.DWord("a resource entry");
      const std::uint32_t target = in.DWord("a resource entry");
      TEntry entry{id, "#" + std::to_string(id), (target & 0x80000000u) != 0, target & 0x7FFFFFFFu};
      if ((id & 0x80000000u) != 0) {
        entry.Id = 0;
        entry.Name = NameAt(id & 0x7FFFFFFFu);
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  }

  const std::string& NameAt(std::uint32_t offset) {
    auto [known, first] = FNames.try_emplace(offset);
    if (first)
      known->second = ReadName(offset);
    FNameBytes += known->second.size();
    if (FNameBytes > FTree.Size())
      Fail(offset, "resource names that add up to more than the resource tree holds");
    return known->second;
  }

  std::string ReadName(std::uint32_t offset) {
    System::TByteReader in = FTree.From(offset, "a resource name");
    const std::uint16_t length = in.Word("a resource name's length");
    std::string name;
    for (std::uint16_t i = 0; i < length; ++i) {
      const std::uint16_t c = in.Word("a resource name");
      name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return name;
  }

  [[noreturn]] void Fail(std::uint32_t offset, const std::string& what) const {
    FTree.Fail(offset, what);
  }

  const TPeFile& FPe;
  System::TByteReader FTree;
  std::unordered_set<std::uint32_t> FVisited;             // directories, by offset
  std::unordered_map<std::uint32_t, std::string> FNames;  // by offset
  std::size_t FNameBytes = 0;                             // of all the names listed
};

}  // namespace

TLibraryImage ReadPeImage(std::span<const std::uint8_t> file) {
  const TPeFile pe(file);
  TLibraryImage image;
  image.Kind = TLibraryKind::Pe;
  image.Format = "PE32 x86 library";
  image.Exports = ReadExports(pe);
  image.Imports = ReadImports(pe);
  if (const Pe::TDirectory& dir = pe.Directory(RelocationDirectory); dir.Rva != 0) {
    image.Relocations = ReadRelocations(pe, dir);
  }
  if (const Pe::TDirectory& dir = pe.Directory(ResourceDirectory); dir.Rva != 0) {
    image.Resources = TResourceTree(pe, pe.At(dir.Rva, "the resource tree")).Read();
  }
  if (const Pe::TDirectory& dir = pe.Directory(DescriptionDirectory); dir.Rva != 0) {
    image.SingleByteDescription = pe.At(dir.Rva, dir.Size, "the description").Rest();
  }
  return image;
}

}  // namespace Designer
