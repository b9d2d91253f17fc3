#include "core/RegularFile.hpp"

#include <string>

#include "vcl/SysUtils.hpp"

namespace Platform {

namespace {

// A cap for people: whole MiB where it is that large, bytes below.
std::string Cap(std::uintmax_t bytes) {
  constexpr std::uintmax_t MiB = 1u << 20;
  return bytes >= MiB && bytes % MiB == 0 ? std::to_string(bytes / MiB) + " MiB"
                                          : std::to_string(bytes) + " bytes";
}

}  // namespace

void NotRegular(std::string_view kind, std::string_view found) {
  throw SysUtils::EFileError("expected " + std::string(kind) + ", found " + std::string(found));
}

void CheckFileSize(std::uintmax_t size, std::uintmax_t limit, std::string_view kind) {
  if (size > limit) {
    throw SysUtils::EFileError("expected " + std::string(kind) + " of at most " + Cap(limit) +
                               ", found " + std::to_string(size) + " bytes");
  }
}

}  // namespace Platform
