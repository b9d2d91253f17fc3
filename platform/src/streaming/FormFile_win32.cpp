#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "core/SystemError_win32.hpp"
#include "streaming/FileAccess.hpp"
#include "vcl/Classes.hpp"
#include "vcl/SysUtils.hpp"

namespace Streaming {

namespace {

using Classes::EReadError;
using Platform::SystemErrorText;

// Closes the handle, and removes the temporary file unless the save went through.
struct TTemporaryFile {
  std::string Path;
  HANDLE Handle = INVALID_HANDLE_VALUE;
  bool Kept = false;
  ~TTemporaryFile() {
    if (Handle != INVALID_HANDLE_VALUE)
      CloseHandle(Handle);
    if (!Kept && !Path.empty())
      DeleteFileA(Path.c_str());
  }
};

std::string DirectoryOf(const std::string& path) {
  const std::filesystem::path target(path);
  return target.has_parent_path() ? target.parent_path().string() : std::string(".");
}

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The temporary files of saves that were killed before they could remove them. Only a save
// that holds the form's lock calls this, so none of them belongs to a save under way.
void RemoveLeftovers(const std::string& path) {
  const std::string prefix = TemporaryPrefix(NameOf(path));
  const std::string directory = DirectoryOf(path);
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((directory + "\\" + prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    if (std::string_view(found.cFileName).size() == prefix.size() + TemporarySuffixLength)
      DeleteFileA((directory + "\\" + found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// Writes `text` to a new temporary file beside `path` and puts it on the disk.
void WriteTemporary(TTemporaryFile& temp, const std::string& path, std::string_view text) {
  const std::string directory = DirectoryOf(path);
  const std::string base = directory + "\\" + TemporaryPrefix(NameOf(path));
  // A name no other file has: made new, never opened over another's.
  for (DWORD attempt = 0;; ++attempt) {
    char suffix[16];
    std::snprintf(
        suffix, sizeof suffix, "%06lX",
        (GetTickCount() * 2654435761ul + GetCurrentProcessId() * 40503ul + attempt) & 0xFFFFFFul);
    const std::string candidate = base + suffix;
    temp.Handle = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temp.Handle != INVALID_HANDLE_VALUE) {
      temp.Path = candidate;
      break;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS || attempt == 100) {
      SaveFailed(path,
                 "cannot create a temporary file in " + directory + ": " + SystemErrorText(error));
    }
  }
  std::size_t written = 0;
  while (written < text.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 1u << 20));
    if (!WriteFile(temp.Handle, text.data() + written, chunk, &n, nullptr))
      SaveFailed(path, SystemErrorText(GetLastError()));
    written += n;
  }
  if (!FlushFileBuffers(temp.Handle))
    SaveFailed(path, SystemErrorText(GetLastError()));
  HANDLE handle = std::exchange(temp.Handle, INVALID_HANDLE_VALUE);
  if (!CloseHandle(handle))
    SaveFailed(path, SystemErrorText(GetLastError()));
}

// The file a handle is open on, links resolved; `fallback` when the system does not say.
std::string FinalPath(HANDLE handle, const std::string& fallback) {
  char final[MAX_PATH * 2] = {};
  const DWORD length = GetFinalPathNameByHandleA(handle, final, sizeof final, 0);
  if (length == 0 || length >= sizeof final)
    return fallback;
  std::string path(final, length);
  constexpr std::string_view Prefix = "\\\\?\\";
  if (path.rfind(Prefix, 0) == 0)
    path.erase(0, Prefix.size());
  return path;
}

// Puts `from` in the place of `to`. Another program that has `to` open for a moment, as one
// that checks the file before it waits for the lock does, or a virus scanner, makes the system
// refuse for as long; the move is tried again for up to a second before the refusal stands.
bool ReplaceWith(const std::string& from, const std::string& to) {
  constexpr int Tries = 50;
  constexpr DWORD PauseMs = 20;
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == Tries) {
      SetLastError(error);
      return false;
    }
    Sleep(PauseMs);
  }
}

HANDLE OpenShared(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// The lock is on a file of its own beside the form, `.clock.dfm.lock`, kept there for good: the
// system does not let a file that is held open and locked be replaced, and a lock file that was
// removed could be made anew and locked by another edit while the first one still held the old.
struct TFileEdit::TState {
  std::string Path;
  std::string Target;
  HANDLE Lock = INVALID_HANDLE_VALUE;
  std::string Text;
  ~TState() {
    if (Lock != INVALID_HANDLE_VALUE)
      CloseHandle(Lock);  // and the lock with it
  }
};

TFileEdit::TFileEdit(const std::string& path, TLockWait wait) : F(std::make_unique<TState>()) {
  F->Path = path;
  ReadFileText(path);  // checks the file before anything else touches it
  HANDLE form = OpenShared(path);
  if (form == INVALID_HANDLE_VALUE)
    throw EReadError(path, 0, 0, "cannot open the file: " + SystemErrorText(GetLastError()));
  F->Target = FinalPath(form, path);
  CloseHandle(form);

  const std::filesystem::path target(F->Target);
  const std::string lockPath =
      DirectoryOf(F->Target) + "\\" + LockFileName(target.filename().string());
  F->Lock = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (F->Lock == INVALID_HANDLE_VALUE) {
    throw EReadError(
        path, 0, 0,
        "cannot open its lock file " + lockPath + ": " + SystemErrorText(GetLastError()));
  }
  OVERLAPPED whole{};
  const DWORD how = wait == TLockWait::Try ? LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY
                                           : LOCKFILE_EXCLUSIVE_LOCK;
  if (!LockFileEx(F->Lock, how, 0, MAXDWORD, MAXDWORD, &whole)) {
    if (wait == TLockWait::Try && GetLastError() == ERROR_LOCK_VIOLATION)
      throw EFileBusy("another program is saving " + path);
    throw EReadError(path, 0, 0, "cannot lock the file: " + SystemErrorText(GetLastError()));
  }
  F->Text = ReadFileText(F->Target);
}

TFileEdit::~TFileEdit() = default;

const std::string& TFileEdit::Text() const {
  return F->Text;
}

void TFileEdit::Save(std::string_view text) {
  const std::string& path = F->Path;
  HANDLE form = OpenShared(F->Target);
  if (form == INVALID_HANDLE_VALUE)
    SaveFailed(path, SystemErrorText(GetLastError()));
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(form, &info);
  const DWORD error = GetLastError();
  CloseHandle(form);
  if (!known)
    SaveFailed(path, SystemErrorText(error));
  if (info.nNumberOfLinks > 1)
    SaveFailed(path, HardLinksReason(info.nNumberOfLinks));
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
    SaveFailed(path, "the file is read-only");
  RemoveLeftovers(F->Target);
  TTemporaryFile temp;
  WriteTemporary(temp, F->Target, text);
  // The new file takes the old one's attributes; its security comes from the directory.
  SetFileAttributesA(temp.Path.c_str(), info.dwFileAttributes & ~FILE_ATTRIBUTE_TEMPORARY);
  if (!ReplaceWith(temp.Path, F->Target))
    SaveFailed(path, "cannot put the new file in its place: " + SystemErrorText(GetLastError()));
  temp.Kept = true;
}

void CreateFileText(const std::string& path, std::string_view text) {
  TTemporaryFile temp;
  WriteTemporary(temp, path, text);
  // Without MOVEFILE_REPLACE_EXISTING a file that is there stays.
  if (!MoveFileExA(temp.Path.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    SaveFailed(path, error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
                         ? "a file of that name is already there"
                         : SystemErrorText(error));
  }
  temp.Kept = true;
}

}  // namespace Streaming
