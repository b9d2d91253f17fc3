#include <windows.h>

#include <string>

#include "OwnFile.hpp"

namespace Designer {

const TLibraryKind OwnLibraryKind = TLibraryKind::Pe;

std::filesystem::path OwnFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
}

}  // namespace Designer
