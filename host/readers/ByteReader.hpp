/*
 * A cursor over bytes it does not own: the range and the subject are views, so what they point to
 * must outlive the reader. The numeric reads and Bytes have Need check for room before they touch
 * the data, then move the position on; Text searches for its zero instead. Failures go through
 * Fail, which adds the subject and the total size to the message.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vcl/Packages.hpp"

namespace Horolan {

// Reads little-endian numbers and zero-terminated texts from a byte range and never past its
// end: a read that does not fit raises EPackageError naming what was read and where.
class TByteReader {
 public:
  TByteReader(std::span<const std::uint8_t> bytes, std::string_view subject, std::size_t at = 0)
      : bytes_(bytes), subject_(subject), at_(at) {}

  std::size_t At() const { return at_; }
  std::size_t Left() const { return at_ < bytes_.size() ? bytes_.size() - at_ : 0; }
  // Counted from Left() because the start position may lie past the end, where subspan(at_) would
  // be undefined; the result is then empty.
  std::span<const std::uint8_t> Rest() const { return bytes_.subspan(bytes_.size() - Left()); }

  std::uint8_t Byte(std::string_view what) {
    Need(1, what);
    return bytes_[at_++];
  }
  std::uint16_t Word(std::string_view what) {
    Need(2, what);
    const auto value = static_cast<std::uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return value;
  }
  std::uint32_t DWord(std::string_view what) {
    Need(4, what);
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes_[at_ + static_cast<std::size_t>(i)];
    at_ += 4;
    return value;
  }
  std::uint64_t QWord(std::string_view what) {
    // A statement of its own, since the operands of | have no fixed order and the low half must be
    // read first.
    const std::uint64_t low = DWord(what);
    return low | static_cast<std::uint64_t>(DWord(what)) << 32;
  }
  // Single-byte text ended by one zero byte, which must come before the end.
  std::string Text(std::string_view what) {
    const std::size_t begin = at_;
    while (at_ < bytes_.size() && bytes_[at_] != 0) ++at_;
    if (at_ >= bytes_.size()) {
      Fail(begin, std::string(what) + " has no terminating zero before the end");
    }
    ++at_;
    // For "ab" and its zero at offset 10, at_ is now 13, and 13 - 10 - 1 leaves the two
    // characters.
    return {reinterpret_cast<const char*>(bytes_.data() + begin), at_ - begin - 1};
  }
  std::span<const std::uint8_t> Bytes(std::size_t count, std::string_view what) {
    Need(count, what);
    const auto bytes = bytes_.subspan(at_, count);
    at_ += count;
    return bytes;
  }

  [[noreturn]] void Fail(std::size_t offset, const std::string& what) const {
    throw System::EPackageError(std::string(subject_) + ": " + what + " (offset " +
                                std::to_string(offset) + ", " + std::to_string(bytes_.size()) +
                                " bytes in all)");
  }

 private:
  void Need(std::size_t count, std::string_view what) const {
    // Compared with what is left, because at_ + count could overflow.
    if (count > Left())
      Fail(at_, std::string(what) + " runs past the end");
  }

  std::span<const std::uint8_t> bytes_;
  std::string_view subject_;
  std::size_t at_;
};

}  // namespace Horolan
