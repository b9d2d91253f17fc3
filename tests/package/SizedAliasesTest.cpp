#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ElfFile.hpp"
#include "PackageFiles.hpp"

namespace {

// "NAME" = SYMBOL; lines of an export script, alias to definition.
std::map<std::string, std::string> ScriptAliases(const std::string& path) {
  std::ifstream in(path);
  std::map<std::string, std::string> aliases;
  for (std::string line; std::getline(in, line);) {
    const auto close = line.find("\" = ");
    if (line.starts_with('"') && close != std::string::npos && line.ends_with(';')) {
      aliases[line.substr(1, close - 1)] = line.substr(close + 4, line.size() - close - 5);
    }
  }
  return aliases;
}

// A program that links against a library and reads a data object through an alias copies as many
// bytes as the alias says: every alias must carry the size and kind of its definition, in both
// symbol tables of the library as the build left it.
TEST(SizedAliases, EveryExportAliasTakesTheSizeAndKindOfItsDefinition) {
  struct TLibrary {
    const char* File;
    const char* Script;
  };
  for (const TLibrary& library : {TLibrary{HOROLAN_PLATFORM_LIBRARY, HOROLAN_PLATFORM_EXPORTS},
                                  TLibrary{HOROLAN_PACKAGE, HOROLAN_PACKAGE_EXPORTS}}) {
    const auto aliases = ScriptAliases(library.Script);
    ASSERT_FALSE(aliases.empty()) << library.Script;
    const auto file = ReadFileBytes(library.File);
    const Horolan::Elf::TElfFile elf(file);
    const auto sections = elf.Sections();
    std::size_t sizedData = 0;
    for (const auto& table : sections) {
      if (table.Header.sh_type != SHT_DYNSYM && table.Header.sh_type != SHT_SYMTAB)
        continue;
      std::map<std::string, Elf64_Sym> defined;
      for (const auto& symbol : elf.Symbols(sections, table)) {
        if (symbol.Fields.st_shndx != SHN_UNDEF)
          defined[symbol.Name] = symbol.Fields;
      }
      for (const auto& [alias, definition] : aliases) {
        const auto a = defined.find(alias);
        const auto d = defined.find(definition);
        if (a == defined.end() || d == defined.end())
          continue;  // a table of the dynamic linker's carries the exports alone
        EXPECT_EQ(a->second.st_size, d->second.st_size) << library.File << ": " << alias;
        EXPECT_EQ(ELF64_ST_TYPE(a->second.st_info), ELF64_ST_TYPE(d->second.st_info))
            << library.File << ": " << alias;
        if (ELF64_ST_TYPE(d->second.st_info) == STT_OBJECT && d->second.st_size != 0)
          ++sizedData;
      }
    }
    // Virtual tables and class information are data: the check above has met some.
    EXPECT_GT(sizedData, 0u) << library.File;
  }
}

}  // namespace
