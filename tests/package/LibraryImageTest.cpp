/*
 * Checks how a shared library is read from its bytes alone, without being loaded: format,
 * resources, exported names and description. What comes back is compared with the resource file
 * the package was generated from, for an ELF package and, where FIXTURE_PE is defined, for a PE
 * library. Cut or foreign input must end in EPackageError. The last test edits a PE image in
 * memory, so that its description entry first points at real text and then reaches too far.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ExportNames.hpp"
#include "LibraryImage.hpp"
#include "PackageFiles.hpp"

namespace {

using testing::Contains;
using testing::HasSubstr;

// A span has no == of its own, so the bytes are copied into a vector that EXPECT_EQ can compare
// and print.
std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> span) {
  return {span.begin(), span.end()};
}

// Gives the first resource of that name as a reference into the image, which must outlive it. A
// missing name throws, which fails the calling test.
const System::TResource& Named(const Designer::TLibraryImage& image, const std::string& name) {
  auto it = std::find_if(image.Resources.begin(), image.Resources.end(),
                         [&](const System::TResource& r) { return r.Name == name; });
  if (it == image.Resources.end())
    throw std::runtime_error("no resource " + name);
  return *it;
}

TEST(LibraryImage, ReadsTheNativePackageWithoutLoadingIt) {
  const auto file = ReadFileBytes(HOROLAN_PACKAGE);
  const Designer::TLibraryImage image = Designer::ReadLibraryImage(file);
  EXPECT_EQ(image.Format, "ELF64 x86-64 shared library");
  EXPECT_EQ(Bytes(Named(image, "PACKAGEINFO").Data), ExpectedManifest);
  // The library carries the generator's resource file unchanged.
  const auto resourceFile = ReadFileBytes(HOROLAN_RESOURCE_FILE);
  const auto generated = System::ReadResourceFile(resourceFile);
  ASSERT_EQ(image.Resources.size(), generated.size());
  for (std::size_t i = 0; i < generated.size(); ++i) {
    EXPECT_EQ(Bytes(image.Resources[i].Data), Bytes(generated[i].Data)) << generated[i].Name;
  }
  ASSERT_TRUE(image.SingleByteDescription.has_value());
  EXPECT_EQ(image.SingleByteDescription->back(), 0);
  EXPECT_THAT(image.Exports, Contains("Initialize"));
  EXPECT_THAT(image.Exports, Contains(Horolan::SpellForElf("@GetPackageInfoTable")));
}

TEST(LibraryImage, RefusesWhatIsNoLibrary) {
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_THROW(Designer::ReadLibraryImage(text), System::EPackageError);
  EXPECT_THROW(Designer::ReadLibraryImage({}), System::EPackageError);
}

// A cut through a library's headers or sections leaves a structure reaching outside the file.
TEST(LibraryImage, RefusesTruncatedLibraries) {
  std::vector<std::string> paths = {HOROLAN_PACKAGE};
#ifdef FIXTURE_PE
  paths.push_back(FIXTURE_PE);
#endif
  for (const std::string& path : paths) {
    const auto file = ReadFileBytes(path);
    for (std::size_t length :
         {std::size_t{2}, std::size_t{64}, std::size_t{400}, file.size() / 2}) {
      // The span is a view of the bytes already read and checks nothing, so no length may exceed
      // the file's size.
      const std::span<const std::uint8_t> cut(file.data(), length);
      EXPECT_THROW(Designer::ReadLibraryImage(cut), System::EPackageError)
          << path << " cut to " << length;
    }
  }
}

#ifdef FIXTURE_PE

TEST(LibraryImage, ReadsAPeLibraryAsTheLinkerWroteIt) {
  const auto file = ReadFileBytes(FIXTURE_PE);
  const Designer::TLibraryImage image = Designer::ReadLibraryImage(file);
  EXPECT_EQ(image.Format, "PE32 x86 library");
  const auto resourceFile = ReadFileBytes(HOROLAN_RESOURCE_FILE);
  const auto generated = System::ReadResourceFile(resourceFile);
  ASSERT_EQ(image.Resources.size(), generated.size());
  for (const System::TResource& expected : generated) {
    const System::TResource& found = Named(image, expected.Name);
    EXPECT_EQ(found.Type, expected.Type) << expected.Name;
    EXPECT_EQ(found.Language, 0) << expected.Name;
    EXPECT_EQ(Bytes(found.Data), Bytes(expected.Data)) << expected.Name;
  }
  // PE export tables keep the "@".
  EXPECT_EQ(image.Exports,
            (std::vector<std::string>{"@GetPackageInfoTable", "Finalize", "Horlan.Register$v",
                                      "Horolan.@PackageLoad$v", "Initialize"}));
  EXPECT_FALSE(image.SingleByteDescription.has_value());  // this linker leaves entry 7 empty
}

// Copied rather than read through a pointer, as a field may lie at an unaligned offset. The range
// is not checked: at + 4 must not pass the end.
std::uint32_t DWordAt(const std::vector<std::uint8_t>& file, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, file.data() + at, 4);
  return value;
}

void PutDWord(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
  std::memcpy(file.data() + at, &value, 4);
}

TEST(LibraryImage, ReadsTheDescriptionThatDataDirectorySevenPointsAt) {
  auto file = ReadFileBytes(FIXTURE_PE);
  // Find the section ".desc" in the section table, then point entry 7 at its text.
  const std::size_t pe = DWordAt(file, 0x3C);
  // The 4-byte signature and the 20-byte file header come first, 24 bytes together.
  const std::size_t optional = pe + 24;
  const std::size_t optionalSize = file[pe + 20] | file[pe + 21] << 8;
  const std::size_t sections = file[pe + 6] | file[pe + 7] << 8;
  std::uint32_t rva = 0;
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t header = optional + optionalSize + i * 40;
    // Six bytes take in the zero after ".desc", so a longer name such as ".desc2" does not match.
    if (std::memcmp(file.data() + header, ".desc", 6) == 0)
      rva = DWordAt(file, header + 12);
  }
  ASSERT_NE(rva, 0u);
  const std::string text = "THorolan date and time label, by the Horolan authors";
  // In a PE32 optional header the data directories begin at byte 96, 8 bytes each, so entry 7 lies
  // at 96 + 56 = 152: the address first, the size 4 bytes on.
  const std::size_t entry7 = optional + 96 + 7 * 8;
  PutDWord(file, entry7, rva);
  // The text has 52 characters; the size written is 53, to take in its terminating zero.
  PutDWord(file, entry7 + 4, static_cast<std::uint32_t>(text.size() + 1));

  const Designer::TLibraryImage image = Designer::ReadLibraryImage(file);
  ASSERT_TRUE(image.SingleByteDescription.has_value());
  EXPECT_EQ(std::string(image.SingleByteDescription->begin(), image.SingleByteDescription->end()),
            text + '\0');

  PutDWord(file, entry7 + 4, 0x10000);  // a size beyond the section
  try {
    Designer::ReadLibraryImage(file);
    ADD_FAILURE() << "read without complaint";
  } catch (const System::EPackageError& error) {
    EXPECT_THAT(error.what(), HasSubstr("the description at address"));
  }
}

#endif

}  // namespace
