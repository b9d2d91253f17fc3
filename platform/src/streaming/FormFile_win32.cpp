#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "streaming/FileAccess.hpp"
#include "vcl/Classes.hpp"

namespace Streaming {

namespace {

using Classes::EReadError;

// The common failures read as they do on other systems, so a message names the same cause
// whichever build gives it.
std::string SystemError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    default:
      break;
  }
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "system error " + std::to_string(error) : message;
}

// Closes the handle, and removes the temporary file unless the save went through.
struct TTemporaryFile {
  std::string path;
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool kept = false;
  ~TTemporaryFile() {
    if (handle != INVALID_HANDLE_VALUE)
      CloseHandle(handle);
    if (!kept)
      DeleteFileA(path.c_str());
  }
};

[[noreturn]] void SaveFailed(const std::string& path, const std::string& why) {
  throw Classes::EWriteError("Cannot save " + path + ": " + why);
}

[[noreturn]] void TooLarge(const std::string& path, std::size_t limit) {
  throw EReadError(path, 0, 0,
                   "expected a form file of at most " + std::to_string(limit >> 20) + " MiB");
}

}  // namespace

void ReplaceFileText(const std::string& path, std::string_view text) {
  const std::filesystem::path target(path);
  const std::string directory =
      target.has_parent_path() ? target.parent_path().string() : std::string(".");
  char tempPath[MAX_PATH] = {};
  if (GetTempFileNameA(directory.c_str(), "frm", 0, tempPath) == 0) {
    SaveFailed(path, "cannot create a temporary file in " + directory + ": " +
                         SystemError(GetLastError()));
  }
  TTemporaryFile temp{tempPath};
  temp.handle = CreateFileA(tempPath, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (temp.handle == INVALID_HANDLE_VALUE)
    SaveFailed(path, SystemError(GetLastError()));

  std::size_t written = 0;
  while (written < text.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 1u << 20));
    if (!WriteFile(temp.handle, text.data() + written, chunk, &n, nullptr)) {
      SaveFailed(path, SystemError(GetLastError()));
    }
    written += n;
  }
  if (!FlushFileBuffers(temp.handle))
    SaveFailed(path, SystemError(GetLastError()));
  HANDLE handle = temp.handle;
  temp.handle = INVALID_HANDLE_VALUE;
  if (!CloseHandle(handle))
    SaveFailed(path, SystemError(GetLastError()));
  if (!MoveFileExA(tempPath, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    SaveFailed(path, SystemError(GetLastError()));
  }
  temp.kept = true;
}

std::string ReadFileText(const std::string& path, std::size_t limit) {
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw EReadError(path, 0, 0, "cannot open the file: " + SystemError(GetLastError()));
  }
  struct TClose {
    HANDLE handle;
    ~TClose() { CloseHandle(handle); }
  } closer{handle};

  if (GetFileType(handle) != FILE_TYPE_DISK)
    throw EReadError(path, 0, 0, "expected a regular file");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size))
    throw EReadError(path, 0, 0, SystemError(GetLastError()));
  if (static_cast<std::uintmax_t>(size.QuadPart) > limit)
    TooLarge(path, limit);
  std::string text;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(handle, buffer, sizeof buffer, &n, nullptr)) {
      throw EReadError(path, 0, 0, "cannot read the file: " + SystemError(GetLastError()));
    }
    if (n == 0)
      break;
    text.append(buffer, n);
    if (text.size() > limit)
      TooLarge(path, limit);
  }
  return text;
}

}  // namespace Streaming
