/*
 * Closes descriptors and writes whole byte ranges for the platform's POSIX side.
 */
#include "core/FileDescriptor_posix.hpp"

#include <unistd.h>

#include <cerrno>

namespace Platform {

bool TFileDescriptor::Close() noexcept {
  if (FFd < 0)
    return true;
  // FFd is emptied before the close, so that a failed close is not repeated, by the destructor
  // either, on a number the system may have given out again.
  const int fd = std::exchange(FFd, -1);
  return ::close(fd) == 0;
}

bool WriteAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = EIO;  // a descriptor that takes nothing and reports no error
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace Platform
