#pragma once
#if !defined(VCL30_LAYER_CORE)
#error "vcl/ByteReader.hpp is of the platform's core layer, which this code does not link"
#endif

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vcl/Packages.hpp"

namespace System {

// Reads little-endian numbers, runs of bytes and zero-ended texts from a range of bytes, and
// never past its end: a read that does not fit raises EPackageError naming what was read, the
// offset it stood at and the size of the range. Every reader of a binary file goes through it:
// the resource file, the package manifest, ELF and PE libraries, and the build tools that edit
// libraries. Header-only, so that the build tools can use it without the platform library.
//
// A slice (Slice, From) reads a stretch of the same bytes and names its offsets as its whole
// does, so a failure deep in a library still says where in the file it lies. The subject and the
// names of slices are kept as views: they must outlive the reader, as literals do.
class TByteReader {
 public:
  TByteReader(std::span<const std::uint8_t> bytes, std::string_view subject)
      : FBytes(bytes), FSubject(subject) {}

  // Where the next read starts, counted from the start of this reader's bytes.
  std::size_t At() const { return FAt; }
  std::size_t Size() const { return FBytes.size(); }
  std::size_t Left() const { return FBytes.size() - FAt; }
  std::span<const std::uint8_t> Rest() const { return FBytes.subspan(FAt); }

  // Moves to `at`; the end itself is a place too, where nothing is left.
  void Seek(std::uint64_t at, std::string_view what) {
    if (at > FBytes.size())
      Fail(at, std::string(what) + " lies past the end");
    FAt = static_cast<std::size_t>(at);
  }
  // Moves to the next multiple of `boundary` from the start, or to the end if that comes first.
  void Align(std::size_t boundary) {
    const std::size_t aligned = (FAt + boundary - 1) / boundary * boundary;
    FAt = std::min(aligned, FBytes.size());
  }

  template <std::unsigned_integral T>
  T Number(std::string_view what) {
    Need(sizeof(T), what);
    T value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) {
      value = static_cast<T>(value << 8 | FBytes[FAt + i]);
    }
    FAt += sizeof(T);
    return value;
  }
  std::uint8_t Byte(std::string_view what) { return Number<std::uint8_t>(what); }
  std::uint16_t Word(std::string_view what) { return Number<std::uint16_t>(what); }
  std::uint32_t DWord(std::string_view what) { return Number<std::uint32_t>(what); }
  std::uint64_t QWord(std::string_view what) { return Number<std::uint64_t>(what); }
  // Reads a field of a record as wide as the field is, so a layout reads as its fields.
  template <std::unsigned_integral T>
  void Read(T& field, std::string_view what) {
    field = Number<T>(what);
  }

  std::span<const std::uint8_t> Bytes(std::uint64_t count, std::string_view what) {
    Need(count, what);
    const auto bytes = FBytes.subspan(FAt, static_cast<std::size_t>(count));
    FAt += bytes.size();
    return bytes;
  }
  // Single-byte text ended by one zero byte, which must come before the end.
  std::string Text(std::string_view what) {
    const auto rest = Rest();
    const auto zero = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (zero == rest.end())
      Fail(FAt, std::string(what) + " has no terminating zero before the end");
    std::string text(rest.begin(), zero);
    FAt += text.size() + 1;
    return text;
  }

  // UTF-16 text ended by one zero word, which must come before the end. The names and texts that
  // packages carry so are single-byte at heart: a character beyond ASCII reads as '?'.
  std::string WideText(std::string_view what) {
    const std::size_t begin = FAt;
    std::string text;
    for (;;) {
      if (Left() < 2)
        Fail(begin, std::string(what) + " has no terminating zero before the end");
      const std::uint16_t c = Word(what);
      if (c == 0)
        return text;
      text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
  }

  // The `count` bytes from `at`, read as `name` ("the section table").
  TByteReader Slice(std::uint64_t at, std::uint64_t count, std::string_view name) const {
    if (at > FBytes.size() || count > FBytes.size() - at) {
      Fail(at, std::string(name) + " of " + std::to_string(count) + " bytes runs past the end");
    }
    TByteReader reader(
        FBytes.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count)), FSubject);
    reader.FBase = FBase + static_cast<std::size_t>(at);
    reader.FName = name;
    return reader;
  }
  // Everything from `at` to the end, read as `name`.
  TByteReader From(std::uint64_t at, std::string_view name) const {
    if (at > FBytes.size())
      Fail(at, std::string(name) + " lies past the end");
    return Slice(at, FBytes.size() - at, name);
  }

  // `at` counts from the start of this reader's bytes, as At() does.
  [[noreturn]] void Fail(std::uint64_t at, const std::string& what) const {
    const std::string where =
        FName.empty()
            ? std::to_string(FBase + at) + ", " + std::to_string(FBytes.size()) + " bytes in all"
            : std::to_string(FBase + at) + " in " + std::string(FName) + ", " +
                  std::to_string(FBytes.size()) + " bytes from offset " + std::to_string(FBase);
    throw EPackageError(std::string(FSubject) + ": " + what + " (offset " + where + ")");
  }

 private:
  void Need(std::uint64_t count, std::string_view what) const {
    if (count > Left())
      Fail(FAt, std::string(what) + " runs past the end");
  }

  std::span<const std::uint8_t> FBytes;
  std::string_view FSubject;
  std::string_view FName;  // of a slice; empty for a reader of the whole
  std::size_t FBase = 0;   // where FBytes starts in the whole, for messages
  std::size_t FAt = 0;
};

}  // namespace System
