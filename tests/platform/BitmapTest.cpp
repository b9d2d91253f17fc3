/*
 * Checks how a bitmap is read from device-independent bitmap data built in memory. One table
 * covers the accepted depths and both row orders, and the other the refusals, with part of the
 * message expected for each. Pixels are compared as 0xRRGGBB values with the top row first,
 * whatever the order in the data.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Dib.hpp"
#include "vcl/Graphics.hpp"

using testing::HasSubstr;

namespace {

std::vector<std::uint32_t> PixelsOf(const Graphics::TBitmap& bitmap) {
  const auto pixels = bitmap.Pixels();
  return {pixels.begin(), pixels.end()};
}

constexpr std::uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF;

}  // namespace

TEST(Bitmap, ReadsEachDepthAndRowOrderTopRowFirst) {
  struct TCase {
    const char* name;
    std::vector<std::uint8_t> dib;
    std::vector<std::uint32_t> pixels;  // 2 x 2, the top row first
  };
  // Rows are listed as stored, so a positive height puts the bottom row first and a negative one
  // the top row. The leftmost pixel sits in the highest bits: 0x23 is colours 2 and 3, and 0x40 at
  // one bit is colours 0 and 1. At 24 and 32 bits the bytes run blue, green, red.
  const TCase cases[] = {
      {"8 bits, bottom-up",
       Dib(2, 2, 8, {Red, Green, Blue, White}, {{2, 3}, {0, 1}}),
       {Red, Green, Blue, White}},
      {"8 bits, top-down",
       Dib(2, -2, 8, {Red, Green, Blue, White}, {{0, 1}, {2, 3}}),
       {Red, Green, Blue, White}},
      {"4 bits",
       Dib(2, 2, 4, {Red, Green, Blue, White}, {{0x23}, {0x01}}),
       {Red, Green, Blue, White}},
      {"1 bit", Dib(2, 2, 1, {Red, White}, {{0x40}, {0x80}}), {White, Red, Red, White}},
      {"24 bits",
       Dib(2, 2, 24, {}, {{0xFF, 0, 0, 0xFF, 0xFF, 0xFF}, {0, 0, 0xFF, 0, 0xFF, 0}}),
       {Red, Green, Blue, White}},
      {"32 bits",
       Dib(2, 2, 32, {}, {{0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0}}),
       {Red, Green, Blue, White}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics::TBitmap bitmap;
    bitmap.LoadFromDIB(c.dib);
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(PixelsOf(bitmap), c.pixels);
  }
}

TEST(Bitmap, RefusesWhatItCannotReadAndKeepsWhatItHad) {
  struct TCase {
    const char* name;
    std::vector<std::uint8_t> dib;
    const char* reason;
  };
  std::vector<std::uint8_t> cut = Dib(2, 2, 8, {Red, Green, Blue, White}, {{2, 3}, {0, 1}});
  // One byte short is enough: the last pixel row is no longer complete.
  cut.resize(cut.size() - 1);
  std::vector<std::uint8_t> small = Dib(2, 2, 8, {Red}, {{0, 0}, {0, 0}});
  // Only the low byte of the little-endian size field changes, from 40 to 12.
  small[0] = 12;  // the size of the old OS/2 header
  // Each case expects its own wording, so a refusal for some other reason fails the test. In the
  // last one the table holds colours 0 and 1, which makes 2 the first index outside it.
  const TCase cases[] = {
      {"cut short", cut, "the pixels runs past the end"},
      {"no header", {40, 0, 0}, "runs past the end"},
      {"a small header", small, "expected an information header of at least 40 bytes, found 12"},
      {"compressed", Dib(2, 2, 8, {Red}, {{0, 0}, {0, 0}}, 1), "expected an uncompressed"},
      {"no width", Dib(0, 2, 8, {Red}, {}), "expected from 1 to 4096 pixels a side"},
      {"too tall", Dib(1, 5000, 8, {Red}, {}), "expected from 1 to 4096 pixels a side"},
      {"16 bits", Dib(1, 1, 16, {}, {{0, 0}}), "1, 4, 8, 24 or 32 bits"},
      {"outside the table", Dib(2, 1, 8, {Red, Green}, {{0, 2}}), "colour 2 lies outside"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics::TBitmap bitmap;
    // A good white pixel is loaded first, so that a refused load which cleared or partly replaced
    // the bitmap shows in the comparison at the end.
    bitmap.LoadFromDIB(Dib(1, 1, 24, {}, {{0xFF, 0xFF, 0xFF}}));
    try {
      bitmap.LoadFromDIB(c.dib);
      ADD_FAILURE() << "read";
    } catch (const Graphics::EInvalidGraphic& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.reason));
    }
    EXPECT_EQ(PixelsOf(bitmap), std::vector<std::uint32_t>{White});
  }
}
