/*
 * Decodes a device-independent bitmap into an array of 32-bit colours, top row first.
 * LoadFromResourceName finds the bytes and hands them to LoadFromDIB, which reads the header,
 * checks size and format, takes in or steps over the colour table and then unpacks the rows. The
 * object's fields change only after the last pixel has been decoded, so data that is refused
 * leaves the former picture in place. Assign copies a picture that is already decoded.
 */
#include <string>

#include "vcl/ByteReader.hpp"
#include "vcl/Graphics.hpp"
#include "vcl/Packages.hpp"

namespace Graphics {

namespace {

// Larger pictures are refused before anything is allocated for them: no palette picture or
// glyph comes near this.
constexpr std::uint32_t MaxSide = 4096;

constexpr std::uint32_t InfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t UncompressedRgb = 0;  // BI_RGB

// A colour of the table or of a direct pixel, as a bitmap stores it: blue, green, red.
std::uint32_t FromBgr(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  // Red lands in the third byte and blue in the lowest: blue 0x10, green 0x20 and red 0x30 give
  // 0x302010.
  return static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
}

[[noreturn]] void Invalid(const std::string& why) {
  throw EInvalidGraphic("bitmap: " + why);
}

// Width and height are signed because the sign of the height carries the order of the rows.
struct TInfoHeader {
  std::uint32_t Size = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // positive: the rows run bottom-up
  std::uint16_t Planes = 0;
  std::uint16_t BitCount = 0;
  std::uint32_t Compression = 0;
  std::uint32_t ColorsUsed = 0;
};

// The reads follow the stored order of the fields, since each one moves the reader on.
TInfoHeader ReadInfoHeader(System::TByteReader& reader) {
  TInfoHeader header;
  header.Size = reader.DWord("the header size");
  if (header.Size < InfoHeaderSize)
    Invalid("expected an information header of at least 40 bytes, found " +
            std::to_string(header.Size));
  header.Width = static_cast<std::int32_t>(reader.DWord("the width"));
  header.Height = static_cast<std::int32_t>(reader.DWord("the height"));
  header.Planes = reader.Word("the planes");
  header.BitCount = reader.Word("the bits per pixel");
  header.Compression = reader.DWord("the compression");
  // These three values are read only to get past them to the count of colours.
  reader.DWord("the image size");
  reader.DWord("the horizontal resolution");
  reader.DWord("the vertical resolution");
  header.ColorsUsed = reader.DWord("the colours used");
  // A header may be longer than the 40 bytes read here; its own size says where the colour table
  // starts.
  reader.Seek(header.Size, "the colour table");
  return header;
}

}  // namespace

constinit const TypInfo::TClassInfo TBitmap::ClassInfo{"TBitmap", "Graphics",
                                                       &TPersistent::ClassInfo, nullptr};

void TBitmap::LoadFromDIB(std::span<const std::uint8_t> data) {
  try {
    System::TByteReader reader(data, "bitmap");
    const TInfoHeader header = ReadInfoHeader(reader);
    const std::uint32_t width = static_cast<std::uint32_t>(header.Width);
    // The most negative height has no positive counterpart; it is refused as too tall.
    const std::uint32_t height = header.Height < 0 ? 0u - static_cast<std::uint32_t>(header.Height)
                                                   : static_cast<std::uint32_t>(header.Height);
    // The sign is tested on header.Width, because a negative width has already become a huge
    // number in the unsigned copy. The limit also holds the pixel list below to 4096 x 4096
    // entries.
    if (header.Width <= 0 || height == 0 || width > MaxSide || height > MaxSide) {
      Invalid("expected from 1 to 4096 pixels a side, found " + std::to_string(header.Width) +
              " x " + std::to_string(header.Height));
    }
    const unsigned bits = header.BitCount;
    if (header.Planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
      Invalid("expected one plane of 1, 4, 8, 24 or 32 bits a pixel, found " +
              std::to_string(header.Planes) + " of " + std::to_string(bits));
    }
    if (header.Compression != UncompressedRgb)
      Invalid("expected an uncompressed bitmap, found compression " +
              std::to_string(header.Compression));

    // Pictures of up to 8 bits a pixel index a table of colours, by default a full one.
    System::TList<std::uint32_t> table;
    if (bits <= 8) {
      // A count of zero stands for the full table, 16 entries at 4 bits. A shorter table is
      // accepted, which is why each index is checked again when the pixels are read.
      const std::uint32_t entries = header.ColorsUsed != 0 ? header.ColorsUsed : 1u << bits;
      if (entries > (1u << bits))
        Invalid("expected at most " + std::to_string(1u << bits) + " colours, found " +
                std::to_string(entries));
      table.reserve(entries);
      for (std::uint32_t i = 0; i < entries; ++i) {
        // An entry takes four bytes, of which the last is ignored.
        const auto entry = reader.Bytes(4, "the colour table");
        table.push_back(FromBgr(entry[0], entry[1], entry[2]));
      }
    } else {
      // Direct pixels do not use a table, but one may still precede them and has to be stepped
      // over to reach the first row. The 64-bit product cannot wrap.
      reader.Bytes(std::uint64_t{4} * header.ColorsUsed, "the colour table");
    }

    // Each row fills whole four-byte words.
    const std::uint64_t stride = (std::uint64_t{width} * bits + 31) / 32 * 4;
    System::TList<std::uint32_t> pixels(std::size_t{width} * height);
    for (std::uint32_t stored = 0; stored < height; ++stored) {
      // The padding is read along with the row: 5 pixels at 4 bits are 20 bits and take 4 bytes, 3
      // pixels at 24 bits are 72 bits and take 12.
      const auto row = reader.Bytes(stride, "the pixels");
      // With a positive height of 3, stored row 0 goes to y = 2; with a negative height the rows
      // are already top-down.
      const std::uint32_t y = header.Height > 0 ? height - 1 - stored : stored;
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t color;
        if (bits <= 8) {
          const std::uint32_t bit = x * bits;
          // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 0 shifts byte
          // 0 by 4 and gets its upper half, while x = 1 shifts by 0 and gets the lower half.
          const std::uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          if (index >= table.size())
            Invalid("colour " + std::to_string(index) + " lies outside the table of " +
                    std::to_string(table.size()));
          color = table[index];
        } else {
          const std::size_t at = std::size_t{x} * (bits / 8);
          // At 32 bits a pixel the fourth byte is ignored.
          color = FromBgr(row[at], row[at + 1], row[at + 2]);
        }
        pixels[std::size_t{y} * width + x] = color;
      }
    }
    FWidth = static_cast<int>(width);
    FHeight = static_cast<int>(height);
    FPixels = std::move(pixels);
  } catch (const System::EPackageError& error) {
    throw EInvalidGraphic(error.what());  // cut short: the reader says what and where
  }
}

void TBitmap::LoadFromResourceName(const void* module, std::string_view name) {
  const auto data = System::FindResourceData(module, System::TResourceType::Bitmap, name);
  if (!data)
    throw EInvalidGraphic("no bitmap resource named " + std::string(name));
  LoadFromDIB(*data);
}

// A source that is not a bitmap, null included, is left to the base class.
void TBitmap::Assign(const Classes::TPersistent* source) {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    FPixels = bitmap->FPixels;
    FWidth = bitmap->FWidth;
    FHeight = bitmap->FHeight;
    return;
  }
  TPersistent::Assign(source);
}

}  // namespace Graphics
