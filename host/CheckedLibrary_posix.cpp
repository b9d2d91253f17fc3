#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// Whether the file holds `bytes`, and nothing more: a file of another size is never mapped, so
// that no read passes its end.
bool Holds(int fd, std::span<const std::uint8_t> bytes) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_size) != bytes.size())
    return false;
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

// Whether a memory file of `size` bytes stays within the file size limit (`ulimit -f`), which
// counts memory files too: a write past it would end the process.
bool MemoryFileFits(std::size_t size) {
  rlimit limit{};
  return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         size <= limit.rlim_cur;
}

// Where no memory file may be made, the library's own file, opened once more and found to hold
// the checked bytes: a name swapped after this opens something else, never this file.
int HeldOriginal(const std::string& path, std::span<const std::uint8_t> checked) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    Refuse("open");
  if (!Holds(fd, checked)) {
    close(fd);
    errno = ESTALE;
    Refuse("the library changed after it was checked");
  }
  return fd;
}

}  // namespace

// The memory files are never closed: the system's loader knows a library by the name it was
// opened by, and a later package must never be given the name, and so the library, of an
// earlier one whose file number came free. The same bytes loaded again are the same library,
// opened by the same name, as a path opened twice is.
std::string CheckedLibraryPath(const std::string& path, std::span<const std::uint8_t> checked) {
  for (const auto& [held, size] : Held()) {
    if (size == checked.size() && Holds(held, checked))
      return PathOf(held);
  }
  Held().reserve(Held().size() + 1);
  if (!MemoryFileFits(checked.size())) {
    const int fd = HeldOriginal(path, checked);
    Held().emplace_back(fd, checked.size());
    return PathOf(fd);
  }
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
  const std::string held = PathOf(fd);
  if (access(held.c_str(), R_OK) != 0) {
    close(fd);
    Refuse("/proc/self/fd");
  }
  Held().emplace_back(fd, checked.size());
  return held;
}

}  // namespace Designer
