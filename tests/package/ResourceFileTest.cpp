/*
 * Checks the reader of resource files against the file generated for the package: first that its
 * four entries come out whole and in order, then that damaged copies are refused with a message
 * that tells what is wrong, and last that empty input gives an empty list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PackageFiles.hpp"
#include "vcl/Packages.hpp"

namespace {

using testing::HasSubstr;

// The resource file the generator made for the package.
const std::vector<std::uint8_t>& GeneratedFile() {
  // Read once and kept for the whole run; the tests share it by const reference and damage only
  // copies.
  static const std::vector<std::uint8_t> file = ReadFileBytes(HOROLAN_RESOURCE_FILE);
  return file;
}

TEST(ResourceFile, ReadsEveryEntryOfTheGeneratedFile) {
  const auto resources = System::ReadResourceFile(GeneratedFile());
  // The empty entry that opens the file is not counted among the four. Stopping here on another
  // count keeps the loop within the expected table.
  ASSERT_EQ(resources.size(), 4u);
  struct TExpected {
    std::uint16_t Type;
    const char* Name;
  };
  const TExpected expected[] = {
      {2, "THOROLAN"}, {10, "DESCRIPTION"}, {10, "PACKAGEINFO"}, {10, "PACKAGEOPTIONS"}};
  for (std::size_t i = 0; i < resources.size(); ++i) {
    EXPECT_EQ(resources[i].Type, expected[i].Type);
    EXPECT_EQ(resources[i].Name, expected[i].Name);
    EXPECT_EQ(resources[i].Language, 0);
    // The recorded size counts the padding to four bytes.
    EXPECT_EQ(resources[i].Data.size() % 4, 0u) << resources[i].Name;
  }
  EXPECT_EQ(std::vector<std::uint8_t>(resources[2].Data.begin(), resources[2].Data.end()),
            ExpectedManifest);
}

TEST(ResourceFile, RefusesDamagedFilesNamingTheOffset) {
  // The first real entry, the bitmap, starts at 32 behind the empty opening entry.
  auto with = [](std::size_t offset, std::vector<std::uint8_t> bytes) {
    // Works on a fresh copy and overwrites in place, so the length stays the same and the offset
    // plus the new bytes must fit in the file.
    std::vector<std::uint8_t> file = GeneratedFile();
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
    return file;
  };
  struct TCase {
    const char* Name;
    std::vector<std::uint8_t> File;
    const char* Message;
  };
  const std::size_t size = GeneratedFile().size();
  // In the entry at 32, the data size is at 32, the header size at 36, the type at 40 and the name
  // at 44. A header size of 16 ends the header at 48, which leaves four bytes of name and no
  // terminator. Cutting the file at 36 leaves the data size without the header size.
  const TCase cases[] = {
      {"data past the end", with(32, {0xFF, 0xFF, 0xFF, 0xFF}),
       "the entry's data of 4294967295 bytes runs past the end of the file (offset 32"},
      {"header past the end", with(36, {0xFF, 0xFF, 0, 0}),
       "the entry's header gives an impossible size 65535 (offset 32"},
      {"header too short for its fields", with(36, {16, 0, 0, 0}),
       "the name has no terminating zero before the end (offset 44 in the entry's header, 16 "
       "bytes from offset 32)"},
      {"name without its zero", with(44, std::vector<std::uint8_t>(36, 'X')), "the name"},
      {"cut inside an entry",
       {GeneratedFile().begin(), GeneratedFile().begin() + 100},
       "offset 32"},
      {"cut inside the sizes", {GeneratedFile().begin(), GeneratedFile().begin() + 36}, "size"},
  };
  ASSERT_GT(size, 100u);
  for (const TCase& c : cases) {
    try {
      System::ReadResourceFile(c.File);
      // Reached only if the reader accepted the damaged file.
      ADD_FAILURE() << c.Name << ": read without complaint";
    } catch (const System::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.Message)) << c.Name;
    }
  }
}

TEST(ResourceFile, AnEmptyFileHoldsNothing) {
  EXPECT_TRUE(System::ReadResourceFile({}).empty());
}

}  // namespace
