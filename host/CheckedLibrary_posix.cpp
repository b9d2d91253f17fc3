#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CheckedLibrary.hpp"
#include "vcl/Packages.hpp"

namespace Designer {

namespace {

[[noreturn]] void Refuse(const char* what) {
  throw System::EPackageError(std::string("cannot hold the checked library for loading: ") + what +
                              ": " + std::strerror(errno));
}

// The memory files made so far, each with its size.
std::vector<std::pair<int, std::size_t>>& Held() {
  static std::vector<std::pair<int, std::size_t>> held;
  return held;
}

bool Holds(int fd, std::span<const std::uint8_t> bytes) {
  if (bytes.empty())
    return true;
  void* mapped = mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED)
    return false;
  const bool same = std::memcmp(mapped, bytes.data(), bytes.size()) == 0;
  munmap(mapped, bytes.size());
  return same;
}

std::string PathOf(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

// The memory files are never closed: the system's loader knows a library by the name it was
// opened by, and a later package must never be given the name, and so the library, of an
// earlier one whose file number came free. The same bytes loaded again are the same library,
// opened by the same name, as a path opened twice is.
std::string CheckedLibraryPath(const std::string&, std::span<const std::uint8_t> checked) {
  for (const auto& [held, size] : Held()) {
    if (size == checked.size() && Holds(held, checked))
      return PathOf(held);
  }
  Held().reserve(Held().size() + 1);
  const int fd = memfd_create("horolan-package", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0)
    Refuse("memfd_create");
  for (std::size_t done = 0; done < checked.size();) {
    const ssize_t n = write(fd, checked.data() + done, checked.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      close(fd);
      Refuse("write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    Refuse("sealing");
  }
  const std::string path = PathOf(fd);
  if (access(path.c_str(), R_OK) != 0) {
    close(fd);
    Refuse("/proc/self/fd");
  }
  Held().emplace_back(fd, checked.size());
  return path;
}

}  // namespace Designer
