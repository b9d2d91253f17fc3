/*
 * Checks the manifest reader against ExpectedManifest, the 48 bytes that the package must carry,
 * and against altered copies of it. A damaged manifest raises EPackageError, with a message that
 * names the fault and in several cases its offset. One that reads well can still be unfit for the
 * designer: DesignPackageProblem then returns the reason, or nothing when there is no objection.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Manifest.hpp"
#include "PackageFiles.hpp"
#include "vcl/Packages.hpp"

namespace {

using Designer::ReadManifest;
using Designer::TPackageManifest;
using testing::HasSubstr;

TEST(ManifestReader, ReadsTheFieldsWithoutAlignment) {
  const TPackageManifest manifest = ReadManifest(ExpectedManifest);
  EXPECT_EQ(manifest.Flags, 0x40000002u);
  ASSERT_EQ(manifest.Requires.size(), 1u);
  EXPECT_EQ(manifest.Requires[0].Hash, 0x43);
  EXPECT_EQ(manifest.Requires[0].Name, "vcl30");
  // 4 bytes of flags, 4 of count, then a hash byte and "vcl30" with its zero: 4 + 4 + 1 + 6 = 15,
  // so this four-byte count starts at an odd offset.
  EXPECT_EQ(manifest.ContainsCountOffset, 15u);
  ASSERT_EQ(manifest.Contains.size(), 3u);
  EXPECT_EQ(manifest.Contains[0].Name, "Horolan");
  EXPECT_EQ(manifest.Contains[0].Flags, 0x03);
  EXPECT_EQ(manifest.Contains[0].Hash, 0x86);
  EXPECT_EQ(manifest.Contains[1].Name, "Horlan");
  EXPECT_EQ(manifest.Contains[1].Hash, 0x82);
  EXPECT_EQ(manifest.Contains[2].Name, "SysInit");
  EXPECT_EQ(manifest.Contains[2].Hash, 0x81);
  EXPECT_EQ(manifest.Kind(), TPackageManifest::PackageLibraryKind);
}

TEST(ManifestReader, AcceptsZeroPaddingToFourBytes) {
  // 19 bytes of fields and one byte of padding.
  const std::vector<std::uint8_t> padded = {0x02, 0, 0, 0x40, 1, 0,    0, 0,   0x43, 'v',
                                            0,    1, 0, 0,    0, 0x03, 0, 'A', 0,    0};
  const TPackageManifest manifest = ReadManifest(padded);
  EXPECT_EQ(manifest.Requires.at(0).Name, "v");
  EXPECT_EQ(manifest.Contains.at(0).Name, "A");
}

// The whole 48 bytes would be accepted, so the lengths stop at 47, which loses just the zero of
// the last name.
TEST(ManifestReader, RefusesEveryTruncation) {
  for (std::size_t length = 0; length < ExpectedManifest.size(); ++length) {
    const std::span<const std::uint8_t> cut(ExpectedManifest.data(), length);
    EXPECT_THROW(ReadManifest(cut), System::EPackageError) << "cut to " << length << " bytes";
  }
}

TEST(ManifestReader, NamesWhatIsWrongAndWhere) {
  auto with = [](std::size_t offset, std::vector<std::uint8_t> bytes) {
    std::vector<std::uint8_t> data = ExpectedManifest;
    // Overwrites in place and keeps the length, so offset plus the new bytes must stay within the
    // 48.
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
    return data;
  };
  auto extended = [](std::vector<std::uint8_t> tail) {
    std::vector<std::uint8_t> data = ExpectedManifest;
    data.insert(data.end(), tail.begin(), tail.end());
    return data;
  };
  struct TCase {
    const char* Name;
    std::vector<std::uint8_t> Data;
    const char* Message;
  };
  // Counts are little-endian and unsigned: FF FF FF 7F reads as 2147483647, and four FF bytes as
  // 4294967295 rather than -1. Offset 47 holds the last name's zero. Four zeros behind the list
  // are too many, since padding to a multiple of four takes at most three.
  const TCase cases[] = {
      {"requires count past the end", with(4, {0xFF, 0xFF, 0xFF, 0x7F}),
       "the requires count 2147483647 runs past the end (offset 4"},
      {"contains count past the end", with(15, {4, 0, 0, 0}), "runs past the end"},
      {"huge contains count", with(15, {0xFF, 0xFF, 0xFF, 0xFF}),
       "the contains count 4294967295 runs past the end (offset 15"},
      {"last name without its zero", with(47, {'X'}), "has no terminating zero"},
      {"padding that is not zero", extended({0, 7}), "padding after the contains list is not zero"},
      {"data behind the list", extended({0, 0, 0, 0}), "more data follows the contains list"},
  };
  for (const TCase& c : cases) {
    try {
      ReadManifest(c.Data);
      ADD_FAILURE() << c.Name << ": read without complaint";
    } catch (const System::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.Message)) << c.Name;
      EXPECT_THAT(error.what(), HasSubstr("manifest: ")) << c.Name;
    }
  }
}

TEST(ManifestReader, TellsWhatTheDesignerCannotLoad) {
  const TPackageManifest good = ReadManifest(ExpectedManifest);
  EXPECT_EQ(Designer::DesignPackageProblem(good), std::nullopt);

  struct TCase {
    void (*Spoil)(TPackageManifest&);
    const char* Problem;
  };
  const TCase cases[] = {
      {[](TPackageManifest& m) { m.Flags &= ~TPackageManifest::DesignOnly; }, "not marked"},
      {[](TPackageManifest& m) { m.Flags = TPackageManifest::DesignOnly; }, "package library"},
      {[](TPackageManifest& m) { m.Requires.clear(); }, "requires no runtime package"},
      {[](TPackageManifest& m) { m.Contains.clear(); }, "no contained module"},
  };
  for (const TCase& c : cases) {
    // Each case spoils a fresh copy, so that one change cannot mask another.
    TPackageManifest spoilt = good;
    c.Spoil(spoilt);
    // A manifest without a problem turns into "accepted", which matches none of the expected texts
    // and so fails.
    EXPECT_THAT(Designer::DesignPackageProblem(spoilt).value_or("accepted"), HasSubstr(c.Problem));
  }
}

}  // namespace
