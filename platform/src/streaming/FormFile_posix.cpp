#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/FileDescriptor_posix.hpp"
#include "core/RegularFile_posix.hpp"
#include "streaming/FileAccess.hpp"
#include "vcl/Classes.hpp"
#include "vcl/SysUtils.hpp"

namespace Streaming {

namespace {

using Classes::EReadError;

// How often a file replaced under a waiting edit is opened again before the edit gives up.
constexpr int MaxReopens = 100;

std::string SystemError(int error) {
  return std::strerror(error);
}

// The temporary file of the save under way, which SIGINT, SIGTERM and SIGHUP remove before they
// end the process as they would have. A signal that was ignored stays ignored, one that is
// blocked (the live view reads them as events) waits until the save is over.
constexpr int SaveSignals[] = {SIGINT, SIGTERM, SIGHUP};
char TemporaryPath[PATH_MAX];
volatile std::sig_atomic_t TemporaryExists = 0;
struct sigaction Previous[std::size(SaveSignals)];

void RemoveTemporaryAndEnd(int signal) {
  if (TemporaryExists != 0)
    ::unlink(TemporaryPath);
  for (std::size_t i = 0; i < std::size(SaveSignals); ++i) {
    if (SaveSignals[i] == signal)
      ::sigaction(signal, &Previous[i], nullptr);
  }
  ::raise(signal);  // delivered as the handler returns, with the disposition it had before
}

// Holds the three signals back while the temporary file and its handlers change hands.
class TSignalsHeld {
 public:
  TSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : SaveSignals) sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, &FBefore);
  }
  ~TSignalsHeld() { ::sigprocmask(SIG_SETMASK, &FBefore, nullptr); }

 private:
  sigset_t FBefore;
};

// Removes the temporary file unless the save went through, also when a signal ends the save.
class TTemporaryFile {
 public:
  TTemporaryFile(const std::string& directory, const std::string& name, const std::string& path) {
    FPath = directory + "/" + TemporaryPrefix(name) + std::string(TemporarySuffixLength, 'X');
    if (FPath.size() >= sizeof TemporaryPath)
      SaveFailed(path, "the name of its temporary file is too long");
    const TSignalsHeld held;
    File = Platform::TFileDescriptor(::mkstemp(FPath.data()));
    if (!File.Valid()) {
      SaveFailed(path,
                 "cannot create a temporary file in " + directory + ": " + SystemError(errno));
    }
    std::memcpy(TemporaryPath, FPath.c_str(), FPath.size() + 1);
    TemporaryExists = 1;
    struct sigaction remove {};
    remove.sa_handler = RemoveTemporaryAndEnd;
    sigemptyset(&remove.sa_mask);
    for (std::size_t i = 0; i < std::size(SaveSignals); ++i) {
      ::sigaction(SaveSignals[i], nullptr, &Previous[i]);
      if (Previous[i].sa_handler != SIG_IGN)
        ::sigaction(SaveSignals[i], &remove, nullptr);
    }
  }
  ~TTemporaryFile() {
    const TSignalsHeld held;
    File.Close();
    if (!FKept)
      ::unlink(FPath.c_str());
    TemporaryExists = 0;
    for (std::size_t i = 0; i < std::size(SaveSignals); ++i)
      ::sigaction(SaveSignals[i], &Previous[i], nullptr);
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  const std::string& Path() const { return FPath; }
  void Keep() { FKept = true; }

  Platform::TFileDescriptor File;

 private:
  std::string FPath;
  bool FKept = false;
};

// A write past the file size limit (`ulimit -f`) fails with EFBIG for as long as this lives
// instead of ending the process with SIGXFSZ, so that the save is refused as on a full disk and
// its temporary file goes. A SIGXFSZ that was ignored already stays so.
class TFileSizeSignalIgnored {
 public:
  TFileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &FBefore);
  }
  ~TFileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &FBefore, nullptr); }
  TFileSizeSignalIgnored(const TFileSizeSignalIgnored&) = delete;
  TFileSizeSignalIgnored& operator=(const TFileSizeSignalIgnored&) = delete;

 private:
  struct sigaction FBefore {};
};

// Writes the whole text to the temporary file and puts it on the disk.
void WriteOut(TTemporaryFile& temp, std::string_view text, const std::string& path) {
  int error = 0;
  {
    const TFileSizeSignalIgnored withinLimit;
    if (!Platform::WriteAll(temp.File.Get(), text))
      error = errno;
  }
  if (error != 0)
    SaveFailed(path, SystemError(error));
  if (::fsync(temp.File.Get()) != 0)
    SaveFailed(path, SystemError(errno));
  if (!temp.File.Close())
    SaveFailed(path, SystemError(errno));
}

// Makes the rename itself durable; a directory that cannot be synced does not undo the save.
void SyncDirectory(const std::string& directory) {
  const Platform::TFileDescriptor dir(
      ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid())
    ::fsync(dir.Get());
}

// The temporary files of saves that were killed before they could remove them. Only a save
// that holds the form's lock calls this, so none of them belongs to a save under way.
void RemoveLeftovers(const std::string& directory, const std::string& name) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr)
    return;
  const std::string prefix = TemporaryPrefix(name);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (entryName.size() == prefix.size() + TemporarySuffixLength &&
        entryName.substr(0, prefix.size()) == prefix) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

struct TPlace {
  std::string Directory;
  std::string Name;
};
TPlace PlaceOf(const std::string& path) {
  const std::filesystem::path p(path);
  return {p.has_parent_path() ? p.parent_path().string() : std::string("."), p.filename().string()};
}

}  // namespace

struct TFileEdit::TState {
  std::string Path;
  std::string Target;  // the file itself, links resolved
  Platform::TFileDescriptor File;
  std::string Text;
};

TFileEdit::TFileEdit(const std::string& path, TLockWait wait) : F(std::make_unique<TState>()) {
  F->Path = path;
  for (int reopened = 0;; ++reopened) {
    Platform::TFileDescriptor file(
        ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid())
      throw EReadError(path, 0, 0, "cannot open the file: " + SystemError(errno));
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0)
      throw EReadError(path, 0, 0, "cannot read the file: " + SystemError(errno));
    try {
      Platform::CheckRegularFile(opened, MaxFormFileSize, FormFileKind);
    } catch (const SysUtils::EFileError& error) {
      throw EReadError(path, 0, 0, error.Message());
    }
    const int how = wait == TLockWait::Try ? LOCK_EX | LOCK_NB : LOCK_EX;
    while (::flock(file.Get(), how) != 0) {
      if (errno == EWOULDBLOCK && wait == TLockWait::Try)
        throw EFileBusy("another program is saving " + path);
      if (errno != EINTR)
        throw EReadError(path, 0, 0, "cannot lock the file: " + SystemError(errno));
    }
    // Another edit may have put a new file in this one's place while this waited for the lock.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
      F->File = std::move(file);
      break;
    }
    if (reopened == MaxReopens)
      throw EReadError(path, 0, 0, "the file is replaced again and again by others");
  }
  char* target = ::realpath(path.c_str(), nullptr);
  if (target == nullptr)
    throw EReadError(path, 0, 0, "cannot find the file's place: " + SystemError(errno));
  F->Target = target;
  std::free(target);
  try {
    struct stat info {};
    const std::size_t expected =
        ::fstat(F->File.Get(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
    F->Text = Platform::ReadToEnd(F->File.Get(), MaxFormFileSize, FormFileKind, expected);
  } catch (const SysUtils::EFileError& error) {
    throw EReadError(path, 0, 0, error.Message());
  }
}

TFileEdit::~TFileEdit() = default;  // closing the file releases the lock

const std::string& TFileEdit::Text() const {
  return F->Text;
}

void TFileEdit::Save(std::string_view text) {
  const std::string& path = F->Path;
  struct stat info {};
  if (::fstat(F->File.Get(), &info) != 0)
    SaveFailed(path, SystemError(errno));
  if (info.st_nlink > 1)
    SaveFailed(path, HardLinksReason(info.st_nlink));
  // Replacing a file takes only the right to write its directory; the file's own say comes first.
  if (::faccessat(AT_FDCWD, F->Target.c_str(), W_OK, AT_EACCESS) != 0)
    SaveFailed(path, SystemError(errno));

  const TPlace place = PlaceOf(F->Target);
  RemoveLeftovers(place.Directory, place.Name);
  TTemporaryFile temp(place.Directory, place.Name, path);
  if (::fchown(temp.File.Get(), info.st_uid, info.st_gid) != 0 &&
      (info.st_uid != ::geteuid() || info.st_gid != ::getegid())) {
    SaveFailed(path, "cannot keep its owner and group: " + SystemError(errno));
  }
  // After the owner: a change of owner may clear the set-user and set-group bits.
  if (::fchmod(temp.File.Get(), info.st_mode & 07777) != 0)
    SaveFailed(path, "cannot keep its permissions: " + SystemError(errno));
  WriteOut(temp, text, path);
  if (::rename(temp.Path().c_str(), F->Target.c_str()) != 0)
    SaveFailed(path, SystemError(errno));
  temp.Keep();
  SyncDirectory(place.Directory);
}

void CreateFileText(const std::string& path, std::string_view text) {
  const TPlace place = PlaceOf(path);
  TTemporaryFile temp(place.Directory, place.Name, path);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(temp.File.Get(), 0666 & ~mask) != 0)
    SaveFailed(path, SystemError(errno));
  WriteOut(temp, text, path);
  if (::renameat2(AT_FDCWD, temp.Path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0)
    SaveFailed(path, errno == EEXIST ? "a file of that name is already there" : SystemError(errno));
  temp.Keep();
  SyncDirectory(place.Directory);
}

}  // namespace Streaming
