#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

// Reading a whole file that is already open, for those that must hold it open (a form file
// read under a lock).
namespace Platform {

// EFileError unless `info` is of a regular file of at most `limit` bytes.
void CheckRegularFile(const struct stat& info, std::size_t limit, std::string_view kind);
// Everything from the descriptor's position to its end, held to `limit` as it grows; room for
// `expected` bytes (the file's size as stat gave it) is made at once.
std::string ReadToEnd(int fd, std::size_t limit, std::string_view kind, std::size_t expected);

}  // namespace Platform
