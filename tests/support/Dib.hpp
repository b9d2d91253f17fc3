#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vcl/Graphics.hpp"

// Device-independent bitmaps made in tests, as a library's bitmap resource holds them.

inline void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A device-independent bitmap: the information header, `table` as its colour table (0xRRGGBB
// each) and `rows` as they are stored, each padded here to whole words.
inline std::vector<std::uint8_t> Dib(int width, int height, int bits,
                                     const std::vector<std::uint32_t>& table,
                                     const std::vector<std::vector<std::uint8_t>>& rows,
                                     std::uint32_t compression = 0) {
  std::vector<std::uint8_t> out;
  PutWord(out, 40, 4);
  PutWord(out, static_cast<std::uint32_t>(width), 4);
  PutWord(out, static_cast<std::uint32_t>(height), 4);
  PutWord(out, 1, 2);
  PutWord(out, static_cast<std::uint32_t>(bits), 2);
  PutWord(out, compression, 4);
  for (int i = 0; i < 3; ++i) PutWord(out, 0, 4);  // image size, resolutions
  // Colours used: the table given, unless it is the full one (0).
  PutWord(out, bits <= 8 && table.size() != (1u << bits) ? table.size() : 0, 4);
  PutWord(out, 0, 4);  // colours important
  for (std::uint32_t rgb : table) {
    out.push_back(static_cast<std::uint8_t>(rgb));
    out.push_back(static_cast<std::uint8_t>(rgb >> 8));
    out.push_back(static_cast<std::uint8_t>(rgb >> 16));
    out.push_back(0);
  }
  for (auto row : rows) {
    while (row.size() % 4 != 0) row.push_back(0);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A picture of the given colours (0xRRGGBB), the top row first.
inline std::unique_ptr<Graphics::TBitmap> Picture(
    const std::vector<std::vector<std::uint32_t>>& rows) {
  std::vector<std::vector<std::uint8_t>> stored;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t rgb : *row) PutWord(bytes, rgb, 3);
    stored.push_back(bytes);
  }
  auto picture = std::make_unique<Graphics::TBitmap>();
  picture->LoadFromDIB(
      Dib(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), 24, {}, stored));
  return picture;
}
