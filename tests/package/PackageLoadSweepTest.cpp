/*
 * Loads a package while allocations are made to fail, and checks after a failure that the class
 * registry, the palette and the process hold nothing of it. A second case shows that withdrawing
 * the classes allocates nothing.
 */
#include <dlfcn.h>

#include "AllocationSweep.hpp"
#include "LoadedPackage.hpp"
#include "vcl/Classes.hpp"

namespace {

bool StillLoaded(const char* path) {
  // RTLD_NOLOAD loads nothing: the handle is non-null only if the library is already in the
  // process, and it carries a reference that dlclose must give back.
  void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr)
    dlclose(handle);
  return handle != nullptr;
}

}  // namespace

TEST(PackageLoadSweep, LoadingThatRunsOutOfMemoryLeavesNoClassAndNoLibraryBehind) {
  const std::string path = HOROLAN_PACKAGE;
  const int swept = SweepAllocationFailures(
      [&] {
        Designer::TLoadedPackage package(path);
        ASSERT_NE(Classes::GetClass("THorolan"), nullptr);
      },
      [] {
        EXPECT_EQ(Classes::GetClass("THorolan"), nullptr);
        EXPECT_TRUE(Classes::PalettePages().empty());
        EXPECT_FALSE(StillLoaded(HOROLAN_PACKAGE));
      });
  EXPECT_GT(swept, 5);
}

// Closing a package withdraws its classes on the way out of every failure, so the withdrawal
// itself must take no memory.
TEST(PackageLoadSweep, WithdrawingAPackagesClassesTakesNoMemory) {
  Designer::TLoadedPackage package(HOROLAN_PACKAGE);
  ASSERT_NE(Classes::GetClass("THorolan"), nullptr);
  const Testing::TAllocationFailure failure(0);
  EXPECT_NO_THROW(Classes::UnRegisterModuleClasses(package.Module()));
  EXPECT_FALSE(failure.Happened());
  EXPECT_EQ(Classes::GetClass("THorolan"), nullptr);
  EXPECT_TRUE(Classes::PalettePages().empty());
}
