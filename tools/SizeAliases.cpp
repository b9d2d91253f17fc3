// Gives each export alias of a linked ELF library the size and kind of the definition it
// names:
//
//   SizeAliases EXPORTS_SCRIPT LIBRARY
//
// A name that a linker script assigns is a symbol of size 0 and no kind. That is harmless for
// code, but not for data: a program that links against the library and reads a data object
// gets its own copy of it, and when the object is a weak definition (as C++ virtual tables
// are), the linker copies the strong alias at the same address instead, with its size of 0, and
// the program's copy overlaps whatever lies behind it. So each alias takes over the size and the
// kind of the sized symbol it shares its address with, in both symbol tables.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "ElfFile.hpp"

namespace {

using TBytes = std::vector<std::uint8_t>;

// The names in the script's lines: "NAME" = SYMBOL;
std::set<std::string> AliasNames(const std::string& script) {
  std::ifstream in(script);
  if (!in)
    throw std::runtime_error(script + ": cannot be read");
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 2 || line[0] != '"')
      continue;
    const auto end = line.find('"', 1);
    if (end != std::string::npos)
      names.insert(line.substr(1, end - 1));
  }
  return names;
}

// Reads the symbols from `original` and writes the sized aliases into `file`, its copy.
void SizeAliases(const TBytes& original, TBytes& file, const std::set<std::string>& aliases) {
  const Horolan::Elf::TElfFile elf(original);
  const std::vector<Horolan::Elf::TSection> sections = elf.Sections();
  for (const Horolan::Elf::TSection& table : sections) {
    if (table.Header.sh_type != SHT_SYMTAB && table.Header.sh_type != SHT_DYNSYM)
      continue;
    const std::vector<Horolan::Elf::TSymbol> symbols = elf.Symbols(sections, table);
    for (const Horolan::Elf::TSymbol& alias : symbols) {
      if (alias.Fields.st_size != 0 || alias.Fields.st_shndx == SHN_UNDEF ||
          !aliases.contains(alias.Name)) {
        continue;
      }
      for (const Horolan::Elf::TSymbol& target : symbols) {
        if (target.Fields.st_size == 0 || target.Fields.st_shndx != alias.Fields.st_shndx ||
            target.Fields.st_value != alias.Fields.st_value) {
          continue;
        }
        Elf64_Sym sized = alias.Fields;
        sized.st_info = static_cast<unsigned char>(ELF64_ST_INFO(
            ELF64_ST_BIND(alias.Fields.st_info), ELF64_ST_TYPE(target.Fields.st_info)));
        sized.st_size = target.Fields.st_size;
        // The record was read from the original, which has the copy's size.
        const auto record = std::span(file).subspan(static_cast<std::size_t>(alias.At));
        Horolan::Elf::WriteSymbol(record.first<sizeof(Elf64_Sym)>(), sized);
        break;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: SizeAliases EXPORTS_SCRIPT LIBRARY\n";
    return 2;
  }
  try {
    const std::set<std::string> aliases = AliasNames(argv[1]);
    std::ifstream in(argv[2], std::ios::binary);
    if (!in)
      throw std::runtime_error(std::string(argv[2]) + ": cannot be read");
    const TBytes original{std::istreambuf_iterator<char>(in), {}};
    in.close();
    TBytes file = original;
    SizeAliases(original, file, aliases);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    if (!out)
      throw std::runtime_error(std::string(argv[2]) + ": cannot be written");
  } catch (const std::exception& error) {
    std::cerr << "SizeAliases: " << argv[2] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
