#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "vcl/Classes.hpp"

namespace Classes {

namespace {

// Larger files are refused before they are read: no form comes near this.
constexpr std::uintmax_t MaxFormFileSize = 16u << 20;

std::string SystemError(int error) {
  return std::strerror(error);
}

// Closes a descriptor, and removes the temporary file unless the save went through.
struct TTemporaryFile {
  std::string path;
  int fd = -1;
  bool kept = false;
  ~TTemporaryFile() {
    if (fd >= 0)
      ::close(fd);
    if (!kept)
      ::unlink(path.c_str());
  }
};

[[noreturn]] void SaveFailed(const std::string& path, const std::string& why) {
  throw EWriteError("Cannot save " + path + ": " + why);
}

// Makes the rename itself durable; a directory that cannot be synced does not undo the save.
void SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void WriteComponentFile(const std::string& path, const TComponent& root) {
  // The whole text first: a component that cannot be written touches no file.
  const std::string text = WriteComponentText(root);

  const std::filesystem::path target(path);
  const std::string directory =
      target.has_parent_path() ? target.parent_path().string() : std::string(".");
  TTemporaryFile temp{directory + "/." + target.filename().string() + ".XXXXXX"};
  temp.fd = ::mkstemp(temp.path.data());
  if (temp.fd < 0) {
    temp.kept = true;  // nothing was created
    SaveFailed(path, "cannot create a temporary file in " + directory + ": " + SystemError(errno));
  }
  // The saved file keeps the permissions of the one it replaces; a new one is readable by all,
  // as documents are.
  struct stat previous {};
  const bool replacing = ::stat(path.c_str(), &previous) == 0;
  ::fchmod(temp.fd, replacing ? (previous.st_mode & 07777) : 0644);

  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(temp.fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      SaveFailed(path, SystemError(errno));
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(temp.fd) != 0)
    SaveFailed(path, SystemError(errno));
  const int fd = temp.fd;
  temp.fd = -1;
  if (::close(fd) != 0)
    SaveFailed(path, SystemError(errno));
  if (::rename(temp.path.c_str(), path.c_str()) != 0)
    SaveFailed(path, SystemError(errno));
  temp.kept = true;
  SyncDirectory(directory);
}

TComponent* ReadComponentFile(const std::string& path, TComponent* owner) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw EReadError(path, 0, 0, "cannot open the file: " + SystemError(errno));
  struct TClose {
    int fd;
    ~TClose() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0)
    throw EReadError(path, 0, 0, SystemError(errno));
  if (!S_ISREG(info.st_mode))
    throw EReadError(path, 0, 0, "expected a regular file");
  if (static_cast<std::uintmax_t>(info.st_size) > MaxFormFileSize) {
    throw EReadError(path, 0, 0, "expected a form file of at most 16 MiB");
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      throw EReadError(path, 0, 0, "cannot read the file: " + SystemError(errno));
    }
    if (n == 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > MaxFormFileSize) {
      throw EReadError(path, 0, 0, "expected a form file of at most 16 MiB");
    }
  }
  return ReadComponentText(text, path, owner);
}

}  // namespace Classes
