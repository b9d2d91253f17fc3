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
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

template <class T>
T Get(const TBytes& file, std::uint64_t at) {
  if (at > file.size() || sizeof(T) > file.size() - at) {
    throw std::runtime_error("a structure lies outside the file");
  }
  T value;
  std::memcpy(&value, file.data() + at, sizeof(T));
  return value;
}

template <class T>
void Put(TBytes& file, std::uint64_t at, T value) {
  Get<T>(file, at);  // bounds
  std::memcpy(file.data() + at, &value, sizeof(T));
}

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

struct TSymbolTable {
  std::uint64_t Offset;
  std::uint64_t Size;
  std::uint64_t Strings;
  std::uint64_t StringsSize;
};

std::vector<TSymbolTable> SymbolTables(const TBytes& file) {
  if (file.size() < 64 || std::memcmp(file.data(),
                                      "\x7F"
                                      "ELF\x02\x01",
                                      6) != 0) {
    throw std::runtime_error("not a 64-bit little-endian ELF file");
  }
  const auto tableAt = Get<std::uint64_t>(file, 0x28);
  const auto entrySize = Get<std::uint16_t>(file, 0x3A);
  const auto count = Get<std::uint16_t>(file, 0x3C);
  auto section = [&](std::uint64_t i) { return tableAt + i * entrySize; };
  std::vector<TSymbolTable> tables;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto type = Get<std::uint32_t>(file, section(i) + 4);
    if (type != 2 && type != 11)
      continue;  // the static and the dynamic symbol table
    const auto link = Get<std::uint32_t>(file, section(i) + 40);
    if (link >= count)
      throw std::runtime_error("a symbol table without strings");
    tables.push_back({Get<std::uint64_t>(file, section(i) + 24),
                      Get<std::uint64_t>(file, section(i) + 32),
                      Get<std::uint64_t>(file, section(link) + 24),
                      Get<std::uint64_t>(file, section(link) + 32)});
  }
  return tables;
}

std::string NameAt(const TBytes& file, const TSymbolTable& table, std::uint32_t offset) {
  if (offset >= table.StringsSize)
    throw std::runtime_error("a name outside its table");
  std::string name;
  for (std::uint64_t at = table.Strings + offset; Get<char>(file, at) != 0; ++at) {
    name.push_back(Get<char>(file, at));
  }
  return name;
}

void SizeAliases(const TBytes& original, TBytes& file, const std::set<std::string>& aliases) {
  constexpr std::uint64_t SymbolSize = 24;
  for (const TSymbolTable& table : SymbolTables(original)) {
    struct TSymbol {
      std::uint64_t At;
      std::string Name;
      std::uint8_t Info;
      std::uint16_t Section;
      std::uint64_t Value;
      std::uint64_t Size;
    };
    std::vector<TSymbol> symbols;
    for (std::uint64_t at = table.Offset; at + SymbolSize <= table.Offset + table.Size;
         at += SymbolSize) {
      symbols.push_back({at, NameAt(original, table, Get<std::uint32_t>(original, at)),
                         Get<std::uint8_t>(original, at + 4), Get<std::uint16_t>(original, at + 6),
                         Get<std::uint64_t>(original, at + 8),
                         Get<std::uint64_t>(original, at + 16)});
    }
    for (const TSymbol& alias : symbols) {
      if (alias.Size != 0 || alias.Section == 0 || !aliases.contains(alias.Name))
        continue;
      for (const TSymbol& target : symbols) {
        if (target.Size == 0 || target.Section != alias.Section || target.Value != alias.Value) {
          continue;
        }
        const auto info = static_cast<std::uint8_t>((alias.Info & 0xF0) | (target.Info & 0x0F));
        Put<std::uint8_t>(file, alias.At + 4, info);
        Put<std::uint64_t>(file, alias.At + 16, target.Size);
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
