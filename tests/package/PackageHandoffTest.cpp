#include <gtest/gtest.h>

#include "ExportNames.hpp"
#include "vcl/Packages.hpp"

// This program stands in for the platform's package loader: the library binds to these
// definitions before the platform's, so the test sees what the package's entries pass.
namespace {
struct TCall {
  const System::TPackageInfoTable* Table = nullptr;
  int Count = 0;
  int Calls = 0;
};
TCall Loads;
TCall Unloads;
}  // namespace

void System::PackageLoad(const TPackageInfoTable* Table, int Count) {
  Loads = {Table, Count, Loads.Calls + 1};
}

void System::PackageUnload(const TPackageInfoTable* Table, int Count) {
  Unloads = {Table, Count, Unloads.Calls + 1};
}

namespace {

TEST(PackageHandoff, InitializeAndFinalizePassTheTableThatGetPackageInfoTableReturns) {
  const System::HMODULE module = System::OpenModule(HOROLAN_PACKAGE);
  using TGetTable = const System::TPackageInfoTable* (*)();
  const auto getTable = reinterpret_cast<TGetTable>(
      System::GetModuleEntry(module, Horolan::SpellForElf("@GetPackageInfoTable")));
  const auto initialize =
      reinterpret_cast<void (*)()>(System::GetModuleEntry(module, "Initialize"));
  const auto finalize = reinterpret_cast<void (*)()>(System::GetModuleEntry(module, "Finalize"));
  ASSERT_TRUE(getTable && initialize && finalize);

  initialize();
  EXPECT_EQ(Loads.Calls, 1);
  EXPECT_EQ(Loads.Table, getTable());
  EXPECT_EQ(Loads.Count, 20);
  EXPECT_EQ(Unloads.Calls, 0);

  finalize();
  EXPECT_EQ(Unloads.Calls, 1);
  EXPECT_EQ(Unloads.Table, getTable());
  EXPECT_EQ(Unloads.Count, 20);
  EXPECT_EQ(Loads.Calls, 1);
  System::CloseModule(module);
}

}  // namespace
