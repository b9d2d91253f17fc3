#include <windows.h>

#include <string>

#include "vcl/Packages.hpp"

// The Windows side of libraries: the system loads them, a module handle is the address where
// the library starts, and resources are read where the system mapped them.
namespace System {

namespace {

HMODULE FromHandle(::HMODULE handle) {
  return reinterpret_cast<HMODULE>(handle);
}
::HMODULE ToHandle(HMODULE module) {
  return reinterpret_cast<::HMODULE>(const_cast<void*>(module));
}

// The system's reason why `path` cannot be loaded. Its messages are formatted without their
// inserts, so the file goes where the message names it ("Bad EXE format for %1."); a file that
// is no library of this build says so first.
std::string LoadError(const std::string& path) {
  const DWORD code = GetLastError();
  char text[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                 sizeof text, nullptr);
  std::string reason(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  for (std::size_t at = reason.find("%1"); at != std::string::npos;
       at = reason.find("%1", at + path.size())) {
    reason.replace(at, 2, path);
  }
  if (reason.empty())
    reason = "the library cannot be opened (system error " + std::to_string(code) + ")";
  if (code == ERROR_BAD_EXE_FORMAT)
    reason = "not a 32-bit Windows library that this build can load: " + reason;
  return reason;
}

}  // namespace

// The system keeps its own list of loaded libraries and their resources; a record adds nothing.
void RegisterModule(TLibModule*) {}
void UnregisterModule(TLibModule*) {}

HMODULE ModuleOf(const void* address) {
  ::HMODULE handle = nullptr;
  if (address == nullptr || !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                    GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                static_cast<LPCSTR>(address), &handle)) {
    return nullptr;
  }
  return FromHandle(handle);
}

HMODULE OpenModule(const std::string& path) {
  ::HMODULE handle = LoadLibraryA(path.c_str());
  if (handle == nullptr)
    throw EPackageError(LoadError(path));
  return FromHandle(handle);
}

void CloseModule(HMODULE Module) noexcept {
  if (Module != nullptr)
    ::FreeLibrary(ToHandle(Module));
}

void* GetModuleEntry(HMODULE Module, const std::string& name) {
  return reinterpret_cast<void*>(::GetProcAddress(ToHandle(Module), name.c_str()));
}

std::optional<std::span<const std::uint8_t>> FindResourceData(HMODULE Module, TResourceType Type,
                                                              std::string_view Name) {
  const std::string name(Name);
  HRSRC found =
      FindResourceA(ToHandle(Module), name.c_str(), MAKEINTRESOURCEA(static_cast<WORD>(Type)));
  if (found == nullptr)
    return std::nullopt;
  HGLOBAL loaded = LoadResource(ToHandle(Module), found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr)
    return std::nullopt;
  return std::span(static_cast<const std::uint8_t*>(data), SizeofResource(ToHandle(Module), found));
}

}  // namespace System
