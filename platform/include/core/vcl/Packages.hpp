#pragma once
#if !defined(VCL30_LAYER_CORE)
#error "vcl/Packages.hpp is of the platform's core layer, which this code does not link"
#endif

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/System.hpp"

// Packages: libraries that the platform loads at run time, each with a module table whose
// entries the loader runs, and resources that travel inside the library file.
namespace System {

class EPackageError : public Exception {
  using Exception::Exception;
};

// One module of a package: the entry that sets it up and the one that tears it down.
using TModuleEntry = void (*)();
struct TModuleEntries {
  TModuleEntry Initialization;
  TModuleEntry Finalization;
};

// The head of a package's module table; its entries follow directly behind it.
struct TPackageInfoTable {
  std::int32_t UnitCount;
  const TModuleEntries* UnitInfo;
};

// Runs the initialization entries in table order. Should one fail, the modules already set up
// are torn down again, last first, and the failure goes on to the caller.
void PackageLoad(const TPackageInfoTable* Table, int Count);
// Runs the finalization entries, last first. All of them run; the first failure is raised
// after the last one.
void PackageUnload(const TPackageInfoTable* Table, int Count);

// A loaded library: where it starts in memory, as the system reports it.
using HMODULE = const void*;

// What a library's start-up code tells the platform about itself. The platform links the
// records into a list and allocates nothing for them, so that a library may withdraw its record
// at any time, also while the process ends.
struct TLibModule {
  TLibModule* Next = nullptr;
  HMODULE Instance = nullptr;
  std::span<const std::uint8_t> Resources;  // the library's resource file, as linked in
};
void RegisterModule(TLibModule* Module);
void UnregisterModule(TLibModule* Module);
// The library that holds `address`; null when no library does.
HMODULE ModuleOf(const void* address);

// Opens a library and runs its start-up code; EPackageError with the system's reason.
HMODULE OpenModule(const std::string& path);
void CloseModule(HMODULE Module) noexcept;
// An export of the library by its exact name; null when it has none.
void* GetModuleEntry(HMODULE Module, const std::string& name);

// Resource types, as the resource file numbers them.
enum class TResourceType : std::uint16_t { Bitmap = 2, RCData = 10 };

struct TResource {
  std::uint16_t Type;
  std::string Name;  // upper case as stored; numbered resources read "#n"
  std::uint16_t Language;
  std::span<const std::uint8_t> Data;  // the data as recorded, padding included
};

// Reads a resource file (the compiled form of a resource script); EPackageError where it is
// damaged, naming the offset.
std::vector<TResource> ReadResourceFile(std::span<const std::uint8_t> file);

// The data of a library's resource; nothing when it has none of that type and name.
std::optional<std::span<const std::uint8_t>> FindResourceData(HMODULE Module, TResourceType Type,
                                                              std::string_view Name);

}  // namespace System
