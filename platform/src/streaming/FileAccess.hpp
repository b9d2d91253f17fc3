#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vcl/Streaming.hpp"

// What reading and saving a form file asks of the system; each build has its own.
namespace Streaming {

constexpr std::string_view FormFileKind = "a form file";  // as messages name what was expected

// A save's temporary file is named after its form, `.clock.dfm.saving-` and six characters,
// beside it; the next save under the lock removes one that a killed save left.
std::string TemporaryPrefix(std::string_view name);
constexpr std::size_t TemporarySuffixLength = 6;
// The lock file beside a form where the system locks files that cannot be replaced while held
// (Windows): `.clock.dfm.lock`, shortened as the temporary name is for a long form name.
std::string LockFileName(std::string_view name);

// Classes::EWriteError: "Cannot save PATH: WHY".
[[noreturn]] void SaveFailed(const std::string& path, const std::string& why);
// Why a file with `links` hard links is not saved.
std::string HardLinksReason(std::uintmax_t links);

// The whole content of a form file, checked before it is read (a regular file of at most
// MaxFormFileSize bytes); Classes::EReadError naming the file when it is not one or cannot be
// read.
std::string ReadFileText(const std::string& path);

// One edit of a form file: the file is locked against every other edit for as long as this
// lives, and its text read once it is held. The lock is on the file the path names, links
// followed; a file replaced by another edit while this waited is opened again. With
// TLockWait::Try a lock held by another edit is EFileBusy at once.
class TFileEdit {
 public:
  TFileEdit(const std::string& path, TLockWait wait);  // Classes::EReadError, EFileBusy
  ~TFileEdit();
  TFileEdit(const TFileEdit&) = delete;
  TFileEdit& operator=(const TFileEdit&) = delete;

  const std::string& Text() const;

  // Puts `text` in the file's place through a new file beside it, flushed to disk and renamed
  // over it, so a failed save leaves the previous file whole. The file stays what it was: a
  // link stays a link and its target is saved, mode, owner and group are kept. A file the user
  // may not write, or one with other hard links that a new file would split from it, is refused
  // (Classes::EWriteError), and so is every failure of the system on the way.
  void Save(std::string_view text);

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

// A new form file holding `text`, readable by all as documents are (within the umask); never
// replaces a file that is there, even one that appears while this writes (Classes::EWriteError).
void CreateFileText(const std::string& path, std::string_view text);

}  // namespace Streaming
