// The package library Horolan.dpl as the Windows loader sees it: its module table holds the
// platform's own entries, and a platform exception passes through the package's code to the
// program that called it. Runs under wine, beside VCL30.dpl and Horolan.dpl.
#include <windows.h>
#undef TextOut

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vcl/Classes.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Packages.hpp"
#include "vcl/Testing.hpp"

namespace {

// Horolan.dpl, loaded and initialized, with its component registered; undone at the end.
class Win32PackageTest : public testing::Test {
 protected:
  Win32PackageTest() {
    module = LoadLibraryA("Horolan.dpl");
    if (module == nullptr) {
      ADD_FAILURE() << "Horolan.dpl cannot be loaded: error " << GetLastError();
      return;
    }
    Entry("Initialize")();
    Entry("Horlan.Register$v")();
  }
  ~Win32PackageTest() override {
    if (module == nullptr)
      return;
    Classes::UnRegisterModuleClasses(module);
    Entry("Finalize")();
    FreeLibrary(module);
  }

  using TProcedure = void (*)();
  TProcedure Entry(const char* name) const {
    auto entry = reinterpret_cast<TProcedure>(System::GetModuleEntry(module, name));
    if (entry == nullptr)
      ADD_FAILURE() << "Horolan.dpl exports no " << name;
    return entry;
  }

  HMODULE module = nullptr;
};

TEST_F(Win32PackageTest, ModuleTableHoldsThePlatformsOwnEntries) {
  ASSERT_NE(module, nullptr);
  using TGetTable = const System::TPackageInfoTable* (*)();
  auto getTable =
      reinterpret_cast<TGetTable>(System::GetModuleEntry(module, "@GetPackageInfoTable"));
  ASSERT_NE(getTable, nullptr);
  const System::TPackageInfoTable* table = getTable();
  ASSERT_EQ(table->UnitCount, 20);
  ASSERT_EQ(static_cast<const void*>(table->UnitInfo), static_cast<const void*>(table + 1));

  // Table positions of the platform's modules; the others are the package's counting entries.
  struct TPlatformModule {
    int Index;
    const char* Name;
  };
  const TPlatformModule platformModules[] = {
      {1, "System"},    {3, "SysUtils"},  {5, "ActiveX"},   {6, "Consts"}, {7, "TypInfo"},
      {8, "Classes"},   {9, "Graphics"},  {12, "Printers"}, {13, "Forms"}, {14, "Menus"},
      {16, "Controls"}, {17, "StdCtrls"}, {18, "ExtCtrls"}};
  HMODULE platform = GetModuleHandleA("VCL30.dpl");
  auto address = [](System::TModuleEntry entry) { return reinterpret_cast<void*>(entry); };
  ASSERT_NE(platform, nullptr);
  bool isPlatform[20] = {};
  for (const TPlatformModule& m : platformModules) {
    isPlatform[m.Index] = true;
    const std::string init = std::string(m.Name) + "." + m.Name + "$v";
    const std::string fini = std::string(m.Name) + ".Finalization$v";
    const System::TModuleEntries& entries = table->UnitInfo[m.Index];
    EXPECT_EQ(reinterpret_cast<FARPROC>(entries.Initialization),
              GetProcAddress(platform, init.c_str()))
        << init;
    EXPECT_EQ(reinterpret_cast<FARPROC>(entries.Finalization),
              GetProcAddress(platform, fini.c_str()))
        << fini;
  }
  for (int i = 0; i < 20; ++i) {
    if (isPlatform[i])
      continue;
    HMODULE holder = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(table->UnitInfo[i].Initialization), &holder);
    EXPECT_EQ(holder, module) << "entry " << i << " is not the package's own";
  }
  EXPECT_EQ(address(table->UnitInfo[19].Initialization),
            System::GetModuleEntry(module, "Horlan.Horlan$v"));
}

// The timer the label asks for cannot be had: the platform's exception leaves VCL30.dpl, passes
// through the label's constructor in Horolan.dpl and reaches this program by its type.
// The system's message comes with the file in the place it leaves for it.
TEST(Win32Modules, AFileThatIsNoLibrarySaysWhyWithItsName) {
  char directory[MAX_PATH] = {};
  ASSERT_NE(GetTempPathA(sizeof directory, directory), 0u);
  const std::string path = std::string(directory) + "horolan-no-library.dpl";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "object Form1: TForm\nend\n", 24, &written, nullptr);
  CloseHandle(file);
  try {
    System::OpenModule(path);
    ADD_FAILURE() << "a text file was loaded as a library";
  } catch (const System::EPackageError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.find("%1"), std::string::npos) << message;
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_EQ(message.rfind("not a 32-bit Windows library that this build can load: ", 0), 0u)
        << message;
  }
  DeleteFileA(path.c_str());
}

TEST_F(Win32PackageTest, PlatformExceptionPassesThroughThePackage) {
  ASSERT_NE(module, nullptr);
  const TypInfo::TClassInfo& horolan = Classes::FindClass("THorolan");
  Forms::TForm form(nullptr);
  try {
    const Testing::TTimerShortage shortage;
    horolan.Create(&form);
    FAIL() << "the label was made without a timer";
  } catch (const System::EOutOfResources& error) {
    EXPECT_STREQ(error.what(), "Not enough timers available");
  }
  EXPECT_EQ(form.ComponentCount(), 0);
  Classes::TComponent* label = horolan.Create(&form);
  EXPECT_EQ(form.ComponentCount(), 1);
  delete label;
}

}  // namespace
