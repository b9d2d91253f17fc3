// Points entry 7 of a PE library's data directories at the library's single-byte description:
//
//   SetDescriptionEntry LIBRARY DESCRIPTION_FILE
//
// DESCRIPTION_FILE holds the description with its terminating zero, as it was linked into the
// library's read-only data. The entry gets the address of those bytes and their size, the zero
// counted. The bytes must stand exactly once in a read-only section; otherwise nothing changes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t SectionWritable = 0x80000000;
constexpr int DescriptionEntry = 7;

std::uint32_t Read32(const std::vector<char>& file, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, file.data() + at, 4);
  return value;
}
std::uint16_t Read16(const std::vector<char>& file, std::size_t at) {
  std::uint16_t value = 0;
  std::memcpy(&value, file.data() + at, 2);
  return value;
}
void Write32(std::vector<char>& file, std::size_t at, std::uint32_t value) {
  std::memcpy(file.data() + at, &value, 4);
}

bool ReadFile(const std::string& path, std::vector<char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return static_cast<bool>(in) || in.eof();
}

int Fail(const std::string& message) {
  std::cerr << "SetDescriptionEntry: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    return Fail("usage: SetDescriptionEntry LIBRARY DESCRIPTION_FILE");
  const std::string libraryPath = argv[1];
  std::vector<char> file;
  std::vector<char> description;
  if (!ReadFile(libraryPath, file))
    return Fail("cannot read " + libraryPath);
  if (!ReadFile(argv[2], description) || description.empty() || description.back() != '\0') {
    return Fail(std::string(argv[2]) + ": expected a text ended by one zero byte");
  }
  if (file.size() < 0x40 || Read16(file, 0) != 0x5A4D)
    return Fail(libraryPath + ": not a PE file");
  const std::size_t pe = Read32(file, 0x3C);
  if (pe + 24 > file.size() || Read32(file, pe) != 0x00004550) {
    return Fail(libraryPath + ": not a PE file");
  }
  const std::size_t sections = Read16(file, pe + 6);
  const std::size_t optionalSize = Read16(file, pe + 20);
  const std::size_t optional = pe + 24;
  if (optional + optionalSize > file.size() || Read16(file, optional) != 0x10B ||
      optionalSize < 96 + 8 * (DescriptionEntry + 1) ||
      Read32(file, optional + 92) <= static_cast<std::uint32_t>(DescriptionEntry)) {
    return Fail(libraryPath + ": expected a PE32 optional header with a description entry");
  }

  std::uint32_t found = 0;
  int matches = 0;
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t header = optional + optionalSize + i * 40;
    if (header + 40 > file.size())
      return Fail(libraryPath + ": section table cut short");
    const std::uint32_t virtualAddress = Read32(file, header + 12);
    const std::uint32_t rawSize = Read32(file, header + 16);
    const std::uint32_t rawOffset = Read32(file, header + 20);
    const std::uint32_t virtualSize = Read32(file, header + 8);
    const std::uint32_t flags = Read32(file, header + 36);
    if ((flags & SectionWritable) != 0 || rawOffset + std::uint64_t{rawSize} > file.size())
      continue;
    const std::uint32_t size = std::min(rawSize, virtualSize);
    const char* begin = file.data() + rawOffset;
    for (const char* at = begin; at + description.size() <= begin + size; ++at) {
      if (std::memcmp(at, description.data(), description.size()) == 0) {
        found = virtualAddress + static_cast<std::uint32_t>(at - begin);
        ++matches;
      }
    }
  }
  if (matches != 1) {
    return Fail(libraryPath + ": expected the description once in read-only data, found it " +
                std::to_string(matches) + " times");
  }
  const std::size_t entry = optional + 96 + 8 * DescriptionEntry;
  Write32(file, entry, found);
  Write32(file, entry + 4, static_cast<std::uint32_t>(description.size()));
  std::ofstream out(libraryPath, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out)
    return Fail("cannot write " + libraryPath);
  return 0;
}
