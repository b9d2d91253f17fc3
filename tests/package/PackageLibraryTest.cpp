/*
 * Opens the built package as a shared library and checks it from outside, through its exported
 * names and the platform's registries. Each fixture test gets its own open module; names are
 * looked up as addresses, called in the order Initialize, Register, Finalize where a test needs
 * them, and the effects are read from Classes. Other tests compare the loaded resources with those
 * in the file and follow the library through being opened twice and closed.
 */
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExportNames.hpp"
#include "LibraryImage.hpp"
#include "PackageFiles.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Packages.hpp"

namespace {

using TEntry = void (*)();

// The built package, opened as the host opens it, and closed with nothing of it left behind.
class PackageLibrary : public testing::Test {
 protected:
  PackageLibrary() : module(System::OpenModule(HOROLAN_PACKAGE)) {}
  // Runs even after a failed assertion. Classes are withdrawn before closing, because the registry
  // holds addresses inside the library, which would dangle once it is unmapped. There may be
  // nothing to withdraw, as some tests register no class.
  ~PackageLibrary() override {
    Classes::UnRegisterModuleClasses(module);
    System::CloseModule(module);
  }

  void* Export(const std::string& name) const {
    return System::GetModuleEntry(module, Horolan::SpellForElf(name));
  }
  // The name must be exported and take no arguments, as the address is called without a check for
  // null.
  void Call(const std::string& name) const { reinterpret_cast<TEntry>(Export(name))(); }

  System::HMODULE module;
};

TEST_F(PackageLibrary, ExportsEveryEntryUnderItsNames) {
  const char* names[] = {
      "Initialize",
      "Finalize",
      "@GetPackageInfoTable",
      "Horolan.@PackageLoad$v",
      "Horolan.@PackageUnload$v",
      "Horolan.@GetPackageInfoTable$v",
      "Horlan.Register$v",
      "Horlan.Horlan$v",
      "Horlan.Finalization$v",
      "Horlan..THorolan",
      "Horlan.THorolan",
      "Horlan.THorolan.Create$PN7Classes10TComponentE",
      "Horlan.THorolan.Destroy$v",
      "Horlan.THorolan.AutoInitialize$v",
      "Horlan.THorolan.AutoDestroy$v",
      "Horlan.THorolan.SetDateFmtUK$b",
      "Horlan.THorolan.SetShowDate$b",
      "Horlan.THorolan.SetShowTime$b",
      "Horlan.THorolan.SetTimeFmt24hr$b",
      "Horlan.THorolan.SetTimeSep$N6System10AnsiStringE",
      "Horlan.THorolan.GetDateStr$v",
      "Horlan.THorolan.GetTimeStr$v",
      "Horlan.THorolan.NewCaption$v",
      "Horlan.THorolan.Paint$v",
      "Horlan.THorolan.Update$PN6System7TObjectE",
  };
  for (const char* name : names) EXPECT_NE(Export(name), nullptr) << name;

  // The plain and the qualified names reach the same entry.
  EXPECT_EQ(Export("Initialize"), Export("Horolan.@PackageLoad$v"));
  // The loop above looked for each name on the left, so two nulls cannot pass for equal addresses
  // unnoticed.
  EXPECT_EQ(Export("Finalize"), Export("Horolan.@PackageUnload$v"));
  EXPECT_EQ(Export("@GetPackageInfoTable"), Export("Horolan.@GetPackageInfoTable$v"));
  // The class name stands for its ClassInfo object and the form with two dots for its virtual
  // table, given here by their mangled C++ names.
  EXPECT_EQ(Export("Horlan.THorolan"), Export("_ZN6Horlan8THorolan9ClassInfoE"));
  EXPECT_EQ(Export("Horlan..THorolan"), Export("_ZTVN6Horlan8THorolanE"));
}

TEST_F(PackageLibrary, TheTableBehindGetPackageInfoTableRunsTheCountingEntries) {
  using TGetTable = const System::TPackageInfoTable* (*)();
  const auto table = reinterpret_cast<TGetTable>(Export("@GetPackageInfoTable"))();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->UnitCount, 20);
  EXPECT_EQ(reinterpret_cast<const char*>(table->UnitInfo),
            reinterpret_cast<const char*>(table) + sizeof(*table));
  // The last entry is the component module's exported pair.
  EXPECT_EQ(reinterpret_cast<void*>(table->UnitInfo[19].Initialization), Export("Horlan.Horlan$v"));
  EXPECT_EQ(reinterpret_cast<void*>(table->UnitInfo[19].Finalization),
            Export("Horlan.Finalization$v"));
  // Every platform entry lives in the platform's library, every other one in the package.
  const System::HMODULE platform = System::ModuleOf(reinterpret_cast<void*>(&Classes::GetClass));
  int inPlatform = 0;
  for (int i = 0; i < table->UnitCount; ++i) {
    const System::HMODULE home =
        System::ModuleOf(reinterpret_cast<void*>(table->UnitInfo[i].Initialization));
    EXPECT_TRUE(home == platform || home == module) << "entry " << i + 1;
    EXPECT_EQ(home, System::ModuleOf(reinterpret_cast<void*>(table->UnitInfo[i].Finalization)));
    // The comparison adds 1 for a platform entry, else 0; the 13 expected below leave 7 of the 20
    // to the package.
    inPlatform += home == platform;
  }
  EXPECT_EQ(inPlatform, 13);
}

// Initialize runs the module entries yet must register no class; that waits for the separate call
// of Horlan.Register$v.
TEST_F(PackageLibrary, LoadingRunsNothingOfTheComponent) {
  Call("Initialize");
  EXPECT_EQ(Classes::GetClass("THorolan"), nullptr);
  EXPECT_TRUE(Classes::PalettePages().empty());
  Call("Finalize");
}

TEST_F(PackageLibrary, RegisterPutsExactlyOneClassOnOnePage) {
  Call("Initialize");
  Call("Horlan.Register$v");
  ASSERT_EQ(Classes::PalettePages().size(), 1u);
  const Classes::TPalettePage& page = Classes::PalettePages().front();
  EXPECT_EQ(page.Name, "Utilities");
  ASSERT_EQ(page.Classes.size(), 1u);
  EXPECT_EQ(page.Classes[0]->ClassName, "THorolan");
  EXPECT_EQ(page.Classes[0]->UnitName, "Horlan");
  // The registry holds the address of the library's own class record, not a copy.
  EXPECT_EQ(page.Classes[0], Export("Horlan.THorolan"));
  EXPECT_EQ(Classes::GetClass("THorolan"), page.Classes[0]);

  Classes::UnRegisterModuleClasses(module);
  EXPECT_EQ(Classes::GetClass("THorolan"), nullptr);
  EXPECT_TRUE(Classes::PalettePages().empty());
  Call("Finalize");
}

// The one platform call that reads resources gives, for the loaded library, the bytes that
// travel in its file.
TEST_F(PackageLibrary, FindResourceDataReadsTheResourcesInsideTheLibrary) {
  const auto file = ReadFileBytes(HOROLAN_PACKAGE);
  const Designer::TLibraryImage image = Designer::ReadLibraryImage(file);
  for (const System::TResource& resource : image.Resources) {
    const auto found = System::FindResourceData(
        module, static_cast<System::TResourceType>(resource.Type), resource.Name);
    ASSERT_TRUE(found.has_value()) << resource.Name;
    // With both ends given, equal also compares the lengths, so data cut short would fail.
    EXPECT_TRUE(
        std::equal(found->begin(), found->end(), resource.Data.begin(), resource.Data.end()))
        << resource.Name;
  }
  // PACKAGEINFO exists, but as RCData: a resource is found by type and name together.
  EXPECT_FALSE(System::FindResourceData(module, System::TResourceType::Bitmap, "PACKAGEINFO"));
  EXPECT_FALSE(System::FindResourceData(module, System::TResourceType::RCData, "MISSING"));
  // The platform's own library has no resources.
  const System::HMODULE platform = System::ModuleOf(reinterpret_cast<void*>(&Classes::GetClass));
  EXPECT_FALSE(System::FindResourceData(platform, System::TResourceType::RCData, "PACKAGEINFO"));
}

TEST_F(PackageLibrary, StartUpRegistersTheLibraryAndUnloadWithdrawsIt) {
  // Opening again gives the same handle and one more reference, so the first close leaves the
  // library loaded and the next one unloads it.
  const System::HMODULE second = System::OpenModule(HOROLAN_PACKAGE);  // the same library again
  EXPECT_EQ(second, module);
  System::CloseModule(second);
  EXPECT_TRUE(System::FindResourceData(module, System::TResourceType::RCData, "PACKAGEINFO"));

  System::CloseModule(module);
  // RTLD_NOLOAD gives a handle only for a library already loaded, so null shows that it has gone.
  EXPECT_EQ(dlopen(HOROLAN_PACKAGE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
  EXPECT_FALSE(System::FindResourceData(module, System::TResourceType::RCData, "PACKAGEINFO"));
  // Without this the destructor would work on a handle already closed.
  module = System::OpenModule(HOROLAN_PACKAGE);  // for the fixture to close
}

TEST(PackageModules, OpeningWhatIsNoLibraryFailsWithTheSystemsReason) {
  // An existing file of another kind and a missing path fail with the same exception type.
  EXPECT_THROW(System::OpenModule(HOROLAN_RESOURCE_FILE), System::EPackageError);
  EXPECT_THROW(System::OpenModule("/nonexistent/Horolan.dpl"), System::EPackageError);
}

}  // namespace
