#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/FileDescriptor_posix.hpp"
#include "streaming/FileAccess.hpp"
#include "vcl/Classes.hpp"

namespace Streaming {

namespace {

using Classes::EReadError;

std::string SystemError(int error) {
  return std::strerror(error);
}

// Removes the temporary file unless the save went through.
struct TTemporaryFile {
  std::string Path;
  Platform::TFileDescriptor File;
  bool Kept = false;
  ~TTemporaryFile() {
    File.Close();
    if (!Kept)
      ::unlink(Path.c_str());
  }
};

[[noreturn]] void SaveFailed(const std::string& path, const std::string& why) {
  throw Classes::EWriteError("Cannot save " + path + ": " + why);
}

// Makes the rename itself durable; a directory that cannot be synced does not undo the save.
void SyncDirectory(const std::string& directory) {
  const Platform::TFileDescriptor dir(
      ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid())
    ::fsync(dir.Get());
}

[[noreturn]] void TooLarge(const std::string& path, std::size_t limit) {
  throw EReadError(path, 0, 0,
                   "expected a form file of at most " + std::to_string(limit >> 20) + " MiB");
}

}  // namespace

std::string ReadFileText(const std::string& path, std::size_t limit) {
  const Platform::TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid())
    throw EReadError(path, 0, 0, "cannot open the file: " + SystemError(errno));
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0)
    throw EReadError(path, 0, 0, SystemError(errno));
  if (!S_ISREG(info.st_mode))
    throw EReadError(path, 0, 0, "expected a regular file");
  if (static_cast<std::uintmax_t>(info.st_size) > limit)
    TooLarge(path, limit);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      throw EReadError(path, 0, 0, "cannot read the file: " + SystemError(errno));
    }
    if (n == 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > limit)
      TooLarge(path, limit);
  }
  return text;
}

void ReplaceFileText(const std::string& path, std::string_view text) {
  const std::filesystem::path target(path);
  const std::string directory =
      target.has_parent_path() ? target.parent_path().string() : std::string(".");
  TTemporaryFile temp{directory + "/." + target.filename().string() + ".XXXXXX", {}};
  temp.File = Platform::TFileDescriptor(::mkstemp(temp.Path.data()));
  if (!temp.File.Valid()) {
    temp.Kept = true;  // nothing was created
    SaveFailed(path, "cannot create a temporary file in " + directory + ": " + SystemError(errno));
  }
  struct stat previous {};
  const bool replacing = ::stat(path.c_str(), &previous) == 0;
  ::fchmod(temp.File.Get(), replacing ? (previous.st_mode & 07777) : 0644);

  if (!Platform::WriteAll(temp.File.Get(), text))
    SaveFailed(path, SystemError(errno));
  if (::fsync(temp.File.Get()) != 0)
    SaveFailed(path, SystemError(errno));
  if (!temp.File.Close())
    SaveFailed(path, SystemError(errno));
  if (::rename(temp.Path.c_str(), path.c_str()) != 0)
    SaveFailed(path, SystemError(errno));
  temp.Kept = true;
  SyncDirectory(directory);
}

}  // namespace Streaming
