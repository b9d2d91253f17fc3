/*
 * Words the file errors and holds the size limit for the readers of whole files.
 */
#include "core/RegularFile.hpp"

#include <string>

#include "vcl/SysUtils.hpp"

namespace Platform {

std::string SizeCap(std::uintmax_t bytes) {
  constexpr std::uintmax_t MiB = 1u << 20;
  // 2097152 gives "2 MiB", but 1572864, not a whole number of MiB, gives "1572864 bytes".
  return bytes >= MiB && bytes % MiB == 0 ? std::to_string(bytes / MiB) + " MiB"
                                          : std::to_string(bytes) + " bytes";
}

void NotRegular(std::string_view kind, std::string_view found) {
  throw SysUtils::EFileError("expected " + std::string(kind) + ", found " + std::string(found));
}

void CheckFileSize(std::uintmax_t size, std::uintmax_t limit, std::string_view kind) {
  // A file of exactly the limit passes.
  if (size > limit) {
    throw SysUtils::EFileError("expected " + std::string(kind) + " of at most " + SizeCap(limit) +
                               ", found " + std::to_string(size) + " bytes");
  }
}

}  // namespace Platform
