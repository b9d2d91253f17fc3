// The hostile libraries of the fuzzing corpus (tests/fuzz/package/hostile, made by its
// make-hostile.py), each refused for its own fault by the inspector and by the package loader,
// before any work beyond the file's size: natively and in the sanitizer build alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "ElfFile.hpp"

#include "LibraryReport.hpp"
#include "LoadedPackage.hpp"
#include "PackageFiles.hpp"
#include "vcl/Packages.hpp"

namespace {

using testing::HasSubstr;

TEST(HostileLibrary, EachIsRefusedForItsOwnFault) {
  struct TCase {
    std::string File;
    std::string Reason;
  };
  const TCase cases[] = {
      // Every type holds one name directory, every name one language directory: read as a tree,
      // 5 KB of them list eight million resources.
      {"pe-shared-directories.dpl", "a language directory that another entry holds already"},
      {"pe-directory-loop.dpl", "a name directory that another entry holds already"},
      // One name of a thousand characters, listed two hundred times.
      {"pe-shared-names.dpl", "resource names that add up to more than the resource tree holds"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string path = std::string(HOROLAN_HOSTILE_LIBRARIES) + "/" + c.File;
    const std::vector<std::uint8_t> file = ReadFileBytes(path);
    ASSERT_FALSE(file.empty());
    std::ostringstream report;
    try {
      Designer::InspectLibrary(file, report);
      ADD_FAILURE() << "inspected it";
    } catch (const System::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.Reason));
    }
    try {
      Designer::TLoadedPackage package(path);
      ADD_FAILURE() << "loaded it";
    } catch (const System::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.Reason));
    }
  }
}

// The real package with one field of what the system's loader trusts made wrong; its manifest
// stays valid, so only the check of what the loader will read stands between it and a crash in
// the loader.
class TPatchedPackage {
 public:
  TPatchedPackage() : Bytes(ReadFileBytes(HOROLAN_PACKAGE)) {
    const Horolan::Elf::TElfFile elf(Bytes);
    Header = elf.Header();
    Segments = elf.Segments();
  }

  void Put64(std::uint64_t at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) Bytes.at(at + i) = static_cast<std::uint8_t>(value >> 8 * i);
  }
  std::uint64_t Get64(std::uint64_t at) const {
    std::uint64_t value = 0;
    for (int i = 8; i-- > 0;) value = value << 8 | Bytes.at(at + i);
    return value;
  }
  // Where a field of segment `index` stands: offset 8 p_offset, 16 p_vaddr, 32 p_filesz, 40
  // p_memsz.
  std::uint64_t SegmentField(std::size_t index, std::uint64_t field) const {
    return Header.e_phoff + index * Header.e_phentsize + field;
  }
  std::size_t SegmentOf(std::uint32_t type) const {
    for (std::size_t i = 0; i < Segments.size(); ++i) {
      if (Segments[i].p_type == type)
        return i;
    }
    throw std::runtime_error("the package has no such segment");
  }
  // Where the value of the dynamic entry `tag` stands in the file.
  std::uint64_t DynamicValue(std::int64_t tag) const {
    const Elf64_Phdr& dynamic = Segments[SegmentOf(PT_DYNAMIC)];
    for (std::uint64_t at = dynamic.p_offset; at + 16 <= dynamic.p_offset + dynamic.p_filesz;
         at += 16) {
      if (static_cast<std::int64_t>(Get64(at)) == tag)
        return at + 8;
    }
    throw std::runtime_error("the package has no such dynamic entry");
  }
  // Where the table at `address` stands in the file.
  std::uint64_t FileOffset(std::uint64_t address) const {
    for (const Elf64_Phdr& s : Segments) {
      if (s.p_type == PT_LOAD && address >= s.p_vaddr && address < s.p_vaddr + s.p_filesz)
        return s.p_offset + (address - s.p_vaddr);
    }
    throw std::runtime_error("no segment holds that address");
  }
  std::uint64_t FirstRelocation() const { return FileOffset(Get64(DynamicValue(DT_RELA))); }

  std::vector<std::uint8_t> Bytes;
  Elf64_Ehdr Header{};
  std::vector<Elf64_Phdr> Segments;
};

TEST(HostileLibrary, EachThatTheSystemsLoaderWouldTrustWronglyIsRefusedBeforeItLoads) {
  constexpr std::uint64_t Far = std::uint64_t{1} << 40;
  const struct {
    const char* what;
    std::function<void(TPatchedPackage&)> patch;
    const char* reason;
  } cases[] = {
      {"the dynamic section far outside the image",
       [](TPatchedPackage& p) {
         const std::size_t d = p.SegmentOf(PT_DYNAMIC);
         p.Put64(p.SegmentField(d, 16), p.Segments[d].p_vaddr + Far);
       },
       "the dynamic section lies outside the library's image"},
      {"the dynamic section past the end of the file",
       [](TPatchedPackage& p) {
         const std::size_t d = p.SegmentOf(PT_DYNAMIC);
         p.Put64(p.SegmentField(d, 8), p.Bytes.size() + 4096);
         p.Put64(p.SegmentField(d, 16), p.Bytes.size() + 4096);
       },
       "the dynamic section lies outside the library's image"},
      {"a relocation that writes far outside the image",
       [](TPatchedPackage& p) { p.Put64(p.FirstRelocation(), 0x7fff00000000); },
       "relocation 0 writes outside the library's image"},
      {"a relocation just past the image's end",
       [](TPatchedPackage& p) {
         std::uint64_t end = 0;
         for (const Elf64_Phdr& s : p.Segments) {
           if (s.p_type == PT_LOAD)
             end = std::max(end, s.p_vaddr + s.p_memsz);
         }
         p.Put64(p.FirstRelocation(), end - 4);
       },
       "relocation 0 writes outside the library's image"},
      {"a relocation naming a symbol past the symbol table",
       [](TPatchedPackage& p) { p.Put64(p.FirstRelocation() + 8, (0xFFFFFFull << 32) | 1); },
       "names a symbol past the symbol table"},
      {"a relocation table larger than the image",
       [](TPatchedPackage& p) { p.Put64(p.DynamicValue(DT_RELASZ), Far); },
       "the relocations: the table lies outside the library's image"},
      {"the string table outside the image",
       [](TPatchedPackage& p) { p.Put64(p.DynamicValue(DT_STRTAB), Far); },
       "the dynamic string table: the table lies outside the library's image"},
      {"the initializers outside the image",
       [](TPatchedPackage& p) { p.Put64(p.DynamicValue(DT_INIT_ARRAY), Far); },
       "the initializers lie outside the library's image"},
      {"a loadable segment holding more of the file than of memory",
       [](TPatchedPackage& p) {
         const std::size_t load = p.SegmentOf(PT_LOAD);
         p.Put64(p.SegmentField(load, 40), 0);
       },
       "holds more of the file than of memory"},
  };
  const std::string path = testing::TempDir() + "hostile-elf-" + std::to_string(getpid()) + ".dpl";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPatchedPackage package;
    c.patch(package);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(package.Bytes.data()),
               static_cast<std::streamsize>(package.Bytes.size()));
    std::ostringstream report;
    try {
      Designer::InspectLibrary(package.Bytes, report);
      ADD_FAILURE() << "inspected it";
    } catch (const System::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.reason));
    }
    try {
      Designer::TLoadedPackage loaded(path);
      ADD_FAILURE() << "loaded it";
    } catch (const System::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.reason));
    }
  }
  std::remove(path.c_str());
}

}  // namespace
