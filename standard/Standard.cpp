#include "ModuleTable.hpp"

// The package's main module: the three entries built on the module table, and nothing else.
namespace Standard {

void PackageLoad() {
  System::PackageLoad(&ModuleTable.Head, ModuleCount);
}

void PackageUnload() {
  System::PackageUnload(&ModuleTable.Head, ModuleCount);
}

const System::TPackageInfoTable* GetPackageInfoTable() {
  return &ModuleTable.Head;
}

}  // namespace Standard
