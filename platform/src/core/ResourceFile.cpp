#include "vcl/ByteReader.hpp"
#include "vcl/Packages.hpp"

// The resource file is a run of entries, each a header (data size, header size, type, name,
// language and a few version words) followed by its data, every entry starting on a four-byte
// boundary. The file opens with one empty entry that marks it as a 32-bit resource file.
namespace System {

namespace {

// A type or a name: 0xFFFF and a number, or UTF-16 text ended by a zero. `number` is 0 for a text.
std::string ReadId(TByteReader& header, std::string_view what, std::uint16_t& number) {
  const std::size_t at = header.At();
  number = header.Word(what);
  if (number == 0xFFFF) {
    number = header.Word(what);
    return "#" + std::to_string(number);
  }
  number = 0;
  header.Seek(at, what);
  return header.WideText(what);
}

}  // namespace

std::vector<TResource> ReadResourceFile(std::span<const std::uint8_t> bytes) {
  std::vector<TResource> resources;
  TByteReader file(bytes, "resource file");
  bool first = true;
  while (file.Left() > 0) {
    const std::size_t offset = file.At();
    const std::uint32_t dataSize = file.DWord("the data size");
    const std::uint32_t headerSize = file.DWord("the header size");
    if (headerSize < 16 || headerSize > file.Size() - offset) {
      file.Fail(offset,
                "the entry's header gives an impossible size " + std::to_string(headerSize));
    }
    const std::size_t dataBegin = offset + headerSize;
    if (dataSize > file.Size() - dataBegin) {
      file.Fail(offset, "the entry's data of " + std::to_string(dataSize) +
                            " bytes runs past the end of the file");
    }

    TByteReader header = file.Slice(offset, headerSize, "the entry's header");
    header.Bytes(8, "the sizes");
    std::uint16_t type = 0;
    std::uint16_t nameNumber = 0;
    const std::string typeName = ReadId(header, "the type", type);
    std::string name = ReadId(header, "the name", nameNumber);
    header.Align(4);
    header.DWord("the data version");
    header.Word("the memory flags");
    const std::uint16_t language = header.Word("the language");

    const bool marker = first && dataSize == 0 && typeName == "#0" && name == "#0";
    if (!marker && type == 0) {
      file.Fail(offset, "the entry names its type (" + typeName + ") instead of numbering it");
    }
    file.Seek(dataBegin, "the entry's data");
    const auto data = file.Bytes(dataSize, "the entry's data");
    if (!marker)
      resources.push_back({type, std::move(name), language, data});
    first = false;
    file.Align(4);
  }
  return resources;
}

}  // namespace System
