#include <windows.h>

#include <string>

#include "core/RegularFile.hpp"
#include "core/SystemError_win32.hpp"
#include "vcl/SysUtils.hpp"

namespace SysUtils {

namespace {

[[noreturn]] void Failed(const char* what) {
  throw EFileError(std::string(what) + ": " + Platform::SystemErrorText(GetLastError()));
}

struct THandle {
  HANDLE Handle;
  ~THandle() { CloseHandle(Handle); }
};

}  // namespace

std::string ReadRegularFile(const std::string& path, std::size_t limit, std::string_view kind) {
  // A directory is known by its attributes; opening one is refused with a reason of no help.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    Platform::NotRegular(kind, "a directory");
  // A reader shares the file to the full, deletion too, as on other systems: a save that puts a
  // new file in this one's place while it is read goes through, and the reader keeps what it has.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    Failed("cannot open the file");
  const THandle closer{handle};
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      Platform::NotRegular(kind, "a pipe");
    case FILE_TYPE_CHAR:
      Platform::NotRegular(kind, "a character device");
    default:
      Platform::NotRegular(kind, "a special file");
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size))
    Failed("cannot read the file");
  Platform::CheckFileSize(static_cast<std::uintmax_t>(size.QuadPart), limit, kind);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(handle, buffer, sizeof buffer, &n, nullptr))
      Failed("cannot read the file");
    if (n == 0)
      break;
    bytes.append(buffer, n);
    Platform::CheckFileSize(bytes.size(), limit, kind);
  }
  return bytes;
}

}  // namespace SysUtils
