#pragma once

#include <cstdint>

#include "vcl/Packages.hpp"

namespace Standard {

// The modules the package was built with, SysInit and System first, the registration module last.
constexpr int ModuleCount = 20;

// A module without initialization work of its own still has a pair of entries, which only
// count: loading subtracts one, unloading adds one. These are their counters, zero at start:
// SysInit first, then the five unnamed modules in table order, the registration module last.
constexpr int CountedModules = 7;
extern std::int32_t UseCounters[CountedModules];

// What `@GetPackageInfoTable` returns and the loader reads: the count, the address of the
// first entry, and the entries directly behind it.
struct TModuleTable {
  System::TPackageInfoTable Head;
  System::TModuleEntries Entries[ModuleCount];
};
extern const TModuleTable ModuleTable;

// The package's load and unload entries and the table's accessor, exported under plain names
// too (Initialize, Finalize, @GetPackageInfoTable).
void PackageLoad();
void PackageUnload();
const System::TPackageInfoTable* GetPackageInfoTable();

}  // namespace Standard

// The registration module: its pair of counting entries, and Register, which the designer calls
// once the package is loaded.
namespace StdReg {
void Initialization();
void Finalization();
void Register();
}  // namespace StdReg
