#include "core/RegularFile_posix.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/FileDescriptor_posix.hpp"
#include "core/RegularFile.hpp"
#include "vcl/SysUtils.hpp"

namespace Platform {

namespace {

std::string_view KindOfFile(mode_t mode) {
  if (S_ISDIR(mode))
    return "a directory";
  if (S_ISFIFO(mode))
    return "a FIFO";
  if (S_ISCHR(mode))
    return "a character device";
  if (S_ISBLK(mode))
    return "a block device";
  if (S_ISSOCK(mode))
    return "a socket";
  return "a special file";
}

[[noreturn]] void Failed(std::string_view what) {
  throw SysUtils::EFileError(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

void CheckRegularFile(const struct stat& info, std::size_t limit, std::string_view kind) {
  if (!S_ISREG(info.st_mode))
    NotRegular(kind, KindOfFile(info.st_mode));
  CheckFileSize(static_cast<std::uintmax_t>(info.st_size), limit, kind);
}

std::string ReadToEnd(int fd, std::size_t limit, std::string_view kind, std::size_t expected) {
  // Read straight into the text, made the size the file said it was: a large form is then
  // neither copied through a buffer nor moved as the text doubles, and its text takes its own
  // size once. A file that grows meanwhile is read on, held to the same cap.
  std::string bytes(std::min(expected, limit) + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == bytes.size())
      bytes.resize(std::min(bytes.size() * 2, limit + 1));
    const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      Failed("cannot read the file");
    }
    if (n == 0)
      break;
    size += static_cast<std::size_t>(n);
    CheckFileSize(size, limit, kind);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace Platform

namespace SysUtils {

std::string ReadRegularFile(const std::string& path, std::size_t limit, std::string_view kind) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
  const Platform::TFileDescriptor file(
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.Valid())
    Platform::Failed("cannot open the file");
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0)
    Platform::Failed("cannot read the file");
  Platform::CheckRegularFile(info, limit, kind);
  return Platform::ReadToEnd(file.Get(), limit, kind, static_cast<std::size_t>(info.st_size));
}

}  // namespace SysUtils
