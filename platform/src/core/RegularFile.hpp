#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What every build's reading of a whole file says alike.
namespace Platform {

// EFileError: the file is `found` ("a directory"), not the regular file `kind` should be.
[[noreturn]] void NotRegular(std::string_view kind, std::string_view found);
// A size cap as people read it: whole MiB where it is that large, bytes below.
std::string SizeCap(std::uintmax_t bytes);
// EFileError when `size` bytes are more than `limit`.
void CheckFileSize(std::uintmax_t size, std::uintmax_t limit, std::string_view kind);

}  // namespace Platform
