// Points entry 7 of a PE library's data directories at the library's single-byte description:
//
//   SetDescriptionEntry LIBRARY DESCRIPTION_FILE
//
// DESCRIPTION_FILE holds the description with its terminating zero, as it was linked into the
// library's read-only data. The entry gets the address of those bytes and their size, the zero
// counted. The bytes must stand exactly once in a read-only section; otherwise nothing changes.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "PeFile.hpp"

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::uint32_t DescriptionEntry = 7;

bool ReadFile(const std::string& path, TBytes& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return static_cast<bool>(in) || in.eof();
}

int Fail(const std::string& message) {
  std::cerr << "SetDescriptionEntry: " << message << "\n";
  return 1;
}

// Where the description entry stands in the file, and where the description was found.
struct TPlacement {
  std::size_t EntryAt = 0;
  std::uint32_t Rva = 0;
  int Matches = 0;
};

TPlacement PlaceDescription(const TBytes& bytes, const TBytes& description) {
  const Horolan::Pe::THeaders headers = Horolan::Pe::ReadHeaders({bytes, "PE"});
  if (headers.Directories.size() <= DescriptionEntry)
    throw System::EPackageError("expected a PE32 optional header with a description entry");
  TPlacement placement;
  placement.EntryAt = headers.Directories[DescriptionEntry].At;
  for (const Horolan::Pe::TSection& section : headers.Sections) {
    if ((section.Characteristics & Horolan::Pe::SectionWritable) != 0)
      continue;
    const auto data = section.Raw.Rest();
    for (auto at = data.begin();
         (at = std::search(at, data.end(), description.begin(), description.end())) != data.end();
         ++at) {
      placement.Rva = section.VirtualAddress + static_cast<std::uint32_t>(at - data.begin());
      ++placement.Matches;
    }
  }
  return placement;
}

void PutDWord(TBytes& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> 8 * i);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    return Fail("usage: SetDescriptionEntry LIBRARY DESCRIPTION_FILE");
  const std::string libraryPath = argv[1];
  TBytes file;
  TBytes description;
  if (!ReadFile(libraryPath, file))
    return Fail("cannot read " + libraryPath);
  if (!ReadFile(argv[2], description) || description.empty() || description.back() != '\0') {
    return Fail(std::string(argv[2]) + ": expected a text ended by one zero byte");
  }
  TPlacement placement;
  try {
    placement = PlaceDescription(file, description);
  } catch (const System::EPackageError& error) {
    return Fail(libraryPath + ": " + error.what());
  }
  if (placement.Matches != 1) {
    return Fail(libraryPath + ": expected the description once in read-only data, found it " +
                std::to_string(placement.Matches) + " times");
  }
  // The entry was read from the file, so it lies within it.
  PutDWord(file, placement.EntryAt, placement.Rva);
  PutDWord(file, placement.EntryAt + 4, static_cast<std::uint32_t>(description.size()));
  std::ofstream out(libraryPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out)
    return Fail("cannot write " + libraryPath);
  return 0;
}
