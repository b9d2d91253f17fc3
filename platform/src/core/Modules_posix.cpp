#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "vcl/Packages.hpp"

// The native side of libraries: the system's dynamic loader opens them, and a library is known
// by the address where it starts, as on Windows.
namespace System {

namespace {

constinit TLibModule* Registered = nullptr;

// Each open of a library, with the loader's handle that closes it again.
std::vector<std::pair<HMODULE, void*>>& Opened() {
  static std::vector<std::pair<HMODULE, void*>> opened;
  return opened;
}

}  // namespace

void RegisterModule(TLibModule* Module) {
  if (Module == nullptr)
    return;
  Module->Next = Registered;
  Registered = Module;
}

void UnregisterModule(TLibModule* Module) {
  for (TLibModule** link = &Registered; *link != nullptr; link = &(*link)->Next) {
    if (*link == Module) {
      *link = Module->Next;
      Module->Next = nullptr;
      return;
    }
  }
}

HMODULE ModuleOf(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0)
    return nullptr;
  return info.dli_fbase;
}

HMODULE OpenModule(const std::string& path) {
  Opened().reserve(Opened().size() + 1);  // so that an opened library is always recorded
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    throw EPackageError(reason != nullptr ? reason : "the library cannot be opened");
  }
  link_map* map = nullptr;
  HMODULE module = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr)
    module = ModuleOf(map->l_ld);
  if (module == nullptr) {
    dlclose(handle);
    throw EPackageError("the library opened but cannot be located in memory");
  }
  Opened().emplace_back(module, handle);
  return module;
}

void CloseModule(HMODULE Module) noexcept {
  auto& opened = Opened();
  auto it = std::find_if(opened.begin(), opened.end(),
                         [&](const auto& entry) { return entry.first == Module; });
  if (it == opened.end())
    return;
  void* handle = it->second;
  opened.erase(it);
  dlclose(handle);
}

void* GetModuleEntry(HMODULE Module, const std::string& name) {
  auto& opened = Opened();
  auto it = std::find_if(opened.begin(), opened.end(),
                         [&](const auto& entry) { return entry.first == Module; });
  if (it == opened.end())
    return nullptr;
  void* entry = dlsym(it->second, name.c_str());
  // The loader also searches the libraries this one depends on; only its own exports count.
  return ModuleOf(entry) == Module ? entry : nullptr;
}

std::optional<std::span<const std::uint8_t>> FindResourceData(HMODULE Module, TResourceType Type,
                                                              std::string_view Name) {
  for (const TLibModule* lib = Registered; lib != nullptr; lib = lib->Next) {
    if (lib->Instance != Module)
      continue;
    for (const TResource& resource : ReadResourceFile(lib->Resources)) {
      if (resource.Type == static_cast<std::uint16_t>(Type) && resource.Name == Name) {
        return resource.Data;
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace System
