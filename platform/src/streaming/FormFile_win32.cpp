#include <windows.h>

#include <algorithm>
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

constexpr std::string_view FormFileKind = "a form file";
constexpr int MaxReopens = 100;

// Closes the handle, and removes the temporary file unless the save went through.
struct TTemporaryFile {
  std::string Path;
  HANDLE Handle = INVALID_HANDLE_VALUE;
  bool Kept = false;
  ~TTemporaryFile() {
    if (Handle != INVALID_HANDLE_VALUE)
      CloseHandle(Handle);
    if (!Kept)
      DeleteFileA(Path.c_str());
  }
};

[[noreturn]] void SaveFailed(const std::string& path, const std::string& why) {
  throw Classes::EWriteError("Cannot save " + path + ": " + why);
}

std::string DirectoryOf(const std::string& path) {
  const std::filesystem::path target(path);
  return target.has_parent_path() ? target.parent_path().string() : std::string(".");
}

// Writes `text` to a new temporary file beside `path` and puts it on the disk.
void WriteTemporary(TTemporaryFile& temp, const std::string& path, std::string_view text) {
  const std::string directory = DirectoryOf(path);
  char tempPath[MAX_PATH] = {};
  if (GetTempFileNameA(directory.c_str(), "frm", 0, tempPath) == 0) {
    SaveFailed(path, "cannot create a temporary file in " + directory + ": " +
                         SystemErrorText(GetLastError()));
  }
  temp.Path = tempPath;
  temp.Handle = CreateFileA(tempPath, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (temp.Handle == INVALID_HANDLE_VALUE)
    SaveFailed(path, SystemErrorText(GetLastError()));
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

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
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

HANDLE OpenShared(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string ReadFileText(const std::string& path) {
  try {
    return SysUtils::ReadRegularFile(path, MaxFormFileSize, FormFileKind);
  } catch (const SysUtils::EFileError& error) {
    throw EReadError(path, 0, 0, error.Message());
  }
}

struct TFileEdit::TState {
  std::string Path;
  std::string Target;
  HANDLE Handle = INVALID_HANDLE_VALUE;
  std::string Text;
  ~TState() {
    if (Handle != INVALID_HANDLE_VALUE)
      CloseHandle(Handle);  // and the lock with it
  }
};

TFileEdit::TFileEdit(const std::string& path) : F(std::make_unique<TState>()) {
  F->Path = path;
  // The read checks the file before anything else touches it.
  ReadFileText(path);
  for (int reopened = 0;; ++reopened) {
    HANDLE handle = OpenShared(path);
    if (handle == INVALID_HANDLE_VALUE) {
      throw EReadError(path, 0, 0, "cannot open the file: " + SystemErrorText(GetLastError()));
    }
    OVERLAPPED whole{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
      const DWORD error = GetLastError();
      CloseHandle(handle);
      throw EReadError(path, 0, 0, "cannot lock the file: " + SystemErrorText(error));
    }
    // Another edit may have put a new file in this one's place while this waited for the lock.
    BY_HANDLE_FILE_INFORMATION locked{};
    BY_HANDLE_FILE_INFORMATION named{};
    HANDLE now = OpenShared(path);
    const bool same = now != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &locked) &&
                      GetFileInformationByHandle(now, &named) && SameFile(locked, named);
    if (now != INVALID_HANDLE_VALUE)
      CloseHandle(now);
    if (same) {
      F->Handle = handle;
      break;
    }
    CloseHandle(handle);
    if (reopened == MaxReopens)
      throw EReadError(path, 0, 0, "the file is replaced again and again by others");
  }
  F->Target = FinalPath(F->Handle, path);
  std::string text;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(F->Handle, buffer, sizeof buffer, &n, nullptr)) {
      throw EReadError(path, 0, 0, "cannot read the file: " + SystemErrorText(GetLastError()));
    }
    if (n == 0)
      break;
    text.append(buffer, n);
    if (text.size() > MaxFormFileSize)
      throw EReadError(path, 0, 0, "the file grew past the size of a form file as it was read");
  }
  F->Text = std::move(text);
}

TFileEdit::~TFileEdit() = default;

const std::string& TFileEdit::Text() const {
  return F->Text;
}

void TFileEdit::Save(std::string_view text) {
  const std::string& path = F->Path;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(F->Handle, &info))
    SaveFailed(path, SystemErrorText(GetLastError()));
  if (info.nNumberOfLinks > 1) {
    SaveFailed(path, "the file has " + std::to_string(info.nNumberOfLinks) +
                         " hard links, which saving through a new file would split; save a copy "
                         "that has one link instead");
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
    SaveFailed(path, "the file is read-only");
  TTemporaryFile temp;
  WriteTemporary(temp, F->Target, text);
  // The new file takes the old one's attributes; its security comes from the directory.
  SetFileAttributesA(temp.Path.c_str(), info.dwFileAttributes & ~FILE_ATTRIBUTE_TEMPORARY);
  if (!MoveFileExA(temp.Path.c_str(), F->Target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    SaveFailed(path, SystemErrorText(GetLastError()));
  }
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
