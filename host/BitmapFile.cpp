#include "BitmapFile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Command.hpp"
#include "vcl/ByteReader.hpp"
#include "vcl/Graphics.hpp"

namespace Designer {

namespace {

constexpr std::uint32_t FileHeaderSize = 14;

void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Where the rows start within the bitmap: after its information header and its colour table,
// which a bitmap of 8 bits a pixel or fewer always has, of 2^bits entries unless it says fewer.
std::uint32_t RowsOffset(std::span<const std::uint8_t> dib) {
  System::TByteReader reader(dib, "bitmap");
  const std::uint32_t headerSize = reader.DWord("the header size");
  reader.Seek(14, "the bits per pixel");
  const std::uint16_t bits = reader.Word("the bits per pixel");
  reader.Seek(32, "the colours used");
  const std::uint32_t used = reader.DWord("the colours used");
  const std::uint32_t colors = used != 0 ? used : (bits <= 8 ? 1u << bits : 0u);
  return headerSize + 4 * colors;
}

[[noreturn]] void WriteFailed(const std::string& path, const std::string& temporary) {
  const std::string reason = std::strerror(errno);
  std::remove(temporary.c_str());
  throw TInputError("cannot write " + path + ": " + reason);
}

}  // namespace

std::string BitmapFileBytes(std::span<const std::uint8_t> dib) {
  Graphics::TBitmap check;
  check.LoadFromDIB(dib);  // only a bitmap the platform can read is written out
  std::string file = "BM";
  AppendLittleEndian(file, FileHeaderSize + static_cast<std::uint32_t>(dib.size()), 4);
  AppendLittleEndian(file, 0, 4);  // reserved
  AppendLittleEndian(file, FileHeaderSize + RowsOffset(dib), 4);
  file.append(reinterpret_cast<const char*>(dib.data()), dib.size());
  return file;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".partial";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr)
    WriteFailed(path, temporary);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written)
    WriteFailed(path, temporary);
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    throw TInputError("cannot write " + path + ": " + error.message());
  }
}

}  // namespace Designer
