/*
 * Reads the built package library from disk and checks the resources inside it byte by byte. The
 * fixture parses the file once per test, and the tests fetch a resource by type and name as a copy
 * of its bytes. They compare the set of resources, the description in its three places, and the
 * bitmap's header, colour table and pixels.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "LibraryImage.hpp"
#include "PackageFiles.hpp"

namespace {

// The resources as they travel in the built library.
class PackageResources : public testing::Test {
 protected:
  // The image is read from the file's bytes, so the member file must stay declared before image:
  // members are initialized in the order of declaration.
  PackageResources()
      : file(ReadFileBytes(HOROLAN_PACKAGE)), image(Designer::ReadLibraryImage(file)) {}

  std::vector<std::uint8_t> Data(std::uint16_t type, const std::string& name) const {
    for (const System::TResource& r : image.Resources) {
      if (r.Type == type && r.Name == name)
        return {r.Data.begin(), r.Data.end()};
    }
    // A missing resource fails the test but does not stop it, so callers that index into the
    // result assert its size first.
    ADD_FAILURE() << "no resource " << name;
    return {};
  }

  // Little-endian, with at + 3 inside the data. The top byte is widened to unsigned before its
  // shift, since a byte of 0x80 or more would not fit a signed int.
  static std::uint32_t DWord(const std::vector<std::uint8_t>& data, std::size_t at) {
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
           static_cast<std::uint32_t>(data[at + 3]) << 24;
  }

  std::vector<std::uint8_t> file;
  Designer::TLibraryImage image;
};

TEST_F(PackageResources, FourResourcesUnderLanguageZeroEachPaddedToFourBytes) {
  std::map<std::string, std::uint16_t> found;
  for (const System::TResource& r : image.Resources) {
    found[r.Name] = r.Type;
    EXPECT_EQ(r.Language, 0) << r.Name;
    EXPECT_EQ(r.Data.size() % 4, 0u) << r.Name;
  }
  EXPECT_EQ(
      found,
      (std::map<std::string, std::uint16_t>{
          {"THOROLAN", 2}, {"DESCRIPTION", 10}, {"PACKAGEINFO", 10}, {"PACKAGEOPTIONS", 10}}));
  EXPECT_EQ(Data(10, "PACKAGEINFO"), ExpectedManifest);
}

TEST_F(PackageResources, DescriptionEndsWithOneWideZeroAndItsSingleByteCopyWithOneZero) {
  const auto data = Data(10, "DESCRIPTION");
  std::string text;
  std::size_t at = 0;
  // Steps by whole 16-bit units and stops at the first that is zero. The bound on at + 1 keeps an
  // unterminated text from being read past its end, and the assertion below then reports it.
  for (; at + 1 < data.size() && (data[at] | data[at + 1]) != 0; at += 2) {
    EXPECT_EQ(data[at + 1], 0) << "UTF-16 little-endian of ASCII text";
    text.push_back(static_cast<char>(data[at]));
  }
  ASSERT_LT(at + 1, data.size()) << "no 16-bit zero";
  // Behind the terminator only the padding: fewer than four zero bytes.
  const std::vector<std::uint8_t> rest(data.begin() + static_cast<std::ptrdiff_t>(at) + 2,
                                       data.end());
  EXPECT_LT(rest.size(), 4u);
  EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_THAT(text, testing::HasSubstr("THorolan"));
  EXPECT_THAT(text, testing::HasSubstr(" by "));

  ASSERT_TRUE(image.SingleByteDescription.has_value());
  const std::string single(image.SingleByteDescription->begin(),
                           image.SingleByteDescription->end());
  EXPECT_EQ(single, text + '\0') << "the same text, one zero, and a size that counts it";

  // The build options end with the description as a length-prefixed text.
  const auto options = Data(10, "PACKAGEOPTIONS");
  // The prefix is one byte holding the length, so the expected tail is that byte followed by the
  // text.
  const std::string tail = std::string(1, static_cast<char>(text.size())) + text;
  const std::string optionText(options.begin(), options.end());
  // The padding zeros are dropped first, so the tail is compared with the last bytes that carry
  // content.
  const auto end = optionText.find_last_not_of('\0') + 1;
  EXPECT_EQ(optionText.substr(end - tail.size(), tail.size()), tail);
}

TEST_F(PackageResources, BitmapHeaderAndTheFullColourTable) {
  const auto bmp = Data(2, "THOROLAN");
  // 40 bytes of header, 256 colours of 4 bytes and 24 x 24 pixels of one byte: 40 + 1024 + 576 =
  // 1640. Rows of 24 bytes are already a multiple of four and need no padding.
  ASSERT_EQ(bmp.size(), 1640u);
  const std::pair<std::size_t, std::uint32_t> fields[] = {
      {0, 40}, {4, 24}, {8, 24}, {16, 0}, {20, 576}, {24, 0}, {28, 0}, {32, 0}, {36, 0}};
  for (const auto& [offset, value] : fields)
    EXPECT_EQ(DWord(bmp, offset), value) << "offset " << offset;
  EXPECT_EQ(bmp[12] | bmp[13] << 8, 1) << "planes";
  EXPECT_EQ(bmp[14] | bmp[15] << 8, 8) << "bits per pixel";

  const std::array<int, 8> three = {0, 32, 64, 96, 128, 160, 192, 255};
  const std::array<int, 4> two = {0, 64, 128, 255};
  for (int i = 0; i < 256; ++i) {
    // An index is red * 32 + green * 4 + blue, with 8, 8 and 4 levels. Index 72 is 2 * 32 + 2 * 4
    // + 0, giving red 64, green 64 and blue 0, stored blue first.
    const std::size_t at = 40 + 4 * static_cast<std::size_t>(i);
    EXPECT_EQ(bmp[at], two[i % 4]) << "blue of " << i;
    EXPECT_EQ(bmp[at + 1], three[i / 4 % 8]) << "green of " << i;
    EXPECT_EQ(bmp[at + 2], three[i / 32]) << "red of " << i;
    EXPECT_EQ(bmp[at + 3], 0) << i;
  }
  // The four colours of the picture.
  EXPECT_EQ(std::vector<int>(bmp.begin() + 40 + 4 * 72, bmp.begin() + 44 + 4 * 72),
            (std::vector<int>{0, 64, 64, 0}));
  EXPECT_EQ(std::vector<int>(bmp.begin() + 40 + 4 * 224, bmp.begin() + 44 + 4 * 224),
            (std::vector<int>{0, 0, 255, 0}));
}

TEST_F(PackageResources, PictureUsesFourColoursWithTheOliveEdgeAndAThreePixelRedHand) {
  const auto bmp = Data(2, "THOROLAN");
  ASSERT_EQ(bmp.size(), 1640u);
  // Rows run bottom-up: row 0 is the bottom row, and its first pixel the bottom-left one.
  auto pixel = [&](int row, int column) {
    // The pixels start behind the header and the colour table, at 40 + 1024 = 1064.
    return bmp[1064 + static_cast<std::size_t>(row * 24 + column)];
  };
  constexpr int Olive = 72;
  EXPECT_EQ(pixel(0, 0), Olive) << "bottom-left";
  std::map<int, int> counts;
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < 24; ++column) {
      const int p = pixel(row, column);
      ++counts[p];
      // The edge is the right column, the bottom row and the row above it except for its first
      // pixel. The comparison below works both ways: olive must fill the edge and appear nowhere
      // else.
      const bool edge = column == 23 || row == 0 || (row == 1 && column > 0);
      EXPECT_EQ(p == Olive, edge) << "row " << row << " from the bottom, column " << column;
    }
  }
  // Checked before the lookups below, because operator[] on a map adds a key that is absent.
  EXPECT_EQ(counts.size(), 4u);
  EXPECT_EQ(counts[224], 3) << "the red hand";
  EXPECT_GT(counts[0], 40) << "dial ring, marks and hands";
  EXPECT_GT(counts[255], counts[0]) << "white ground";
}

}  // namespace
