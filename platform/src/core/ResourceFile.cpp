#include <cstring>

#include "vcl/Packages.hpp"

// The resource file is a run of entries, each a header (data size, header size, type, name,
// language and a few version words) followed by its data, every entry starting on a four-byte
// boundary. The file opens with one empty entry that marks it as a 32-bit resource file.
namespace System {

namespace {

class TEntryReader {
 public:
  TEntryReader(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end)
      : file_(file), at_(begin), end_(end), begin_(begin) {}

  std::uint16_t Word(const char* what) {
    Need(2, what);
    const std::uint16_t value = static_cast<std::uint16_t>(file_[at_] | (file_[at_ + 1] << 8));
    at_ += 2;
    return value;
  }
  std::uint32_t DWord(const char* what) {
    const std::uint32_t low = Word(what);
    return low | (static_cast<std::uint32_t>(Word(what)) << 16);
  }
  // A type or a name: 0xFFFF and a number, or UTF-16 text ended by a zero.
  std::string Id(const char* what, std::uint16_t& number) {
    number = Word(what);
    if (number == 0xFFFF) {
      number = Word(what);
      return "#" + std::to_string(number);
    }
    std::string text;
    for (std::uint16_t c = number; c != 0; c = Word(what)) {
      text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    number = 0;
    return text;
  }
  void AlignWithinEntry() { at_ = begin_ + ((at_ - begin_ + 3) & ~std::size_t{3}); }
  std::size_t At() const { return at_; }

 private:
  void Need(std::size_t count, const char* what) const {
    if (at_ > end_ || count > end_ - at_) {
      throw EPackageError("resource file: the " + std::string(what) + " at offset " +
                          std::to_string(at_) + " runs past the end of its entry");
    }
  }

  std::span<const std::uint8_t> file_;
  std::size_t at_;
  std::size_t end_;
  std::size_t begin_;
};

}  // namespace

std::vector<TResource> ReadResourceFile(std::span<const std::uint8_t> file) {
  std::vector<TResource> resources;
  std::size_t offset = 0;
  bool first = true;
  while (offset < file.size()) {
    TEntryReader sizes(file, offset, file.size());
    const std::uint32_t dataSize = sizes.DWord("data size");
    const std::uint32_t headerSize = sizes.DWord("header size");
    if (headerSize < 16 || headerSize > file.size() - offset) {
      throw EPackageError("resource file: the header at offset " + std::to_string(offset) +
                          " gives an impossible size " + std::to_string(headerSize));
    }
    const std::size_t dataBegin = offset + headerSize;
    if (dataSize > file.size() - dataBegin) {
      throw EPackageError("resource file: the data of the entry at offset " +
                          std::to_string(offset) + " runs past the end of the file");
    }

    TEntryReader header(file, offset, dataBegin);
    header.DWord("data size");
    header.DWord("header size");
    std::uint16_t type = 0;
    std::uint16_t nameNumber = 0;
    const std::string typeName = header.Id("type", type);
    std::string name = header.Id("name", nameNumber);
    header.AlignWithinEntry();
    header.DWord("data version");
    header.Word("memory flags");
    const std::uint16_t language = header.Word("language");

    const bool marker = first && dataSize == 0 && typeName == "#0" && name == "#0";
    if (!marker) {
      if (type == 0) {
        throw EPackageError("resource file: the entry at offset " + std::to_string(offset) +
                            " names its type (" + typeName + ") instead of numbering it");
      }
      resources.push_back({type, std::move(name), language, file.subspan(dataBegin, dataSize)});
    }
    first = false;
    const std::size_t next = dataBegin + dataSize;
    offset = next + ((4 - next % 4) % 4);
  }
  return resources;
}

}  // namespace System
