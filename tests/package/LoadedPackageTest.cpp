#include <dlfcn.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ClassSource.hpp"
#include "Command.hpp"
#include "LoadedPackage.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Graphics.hpp"

namespace {

using testing::HasSubstr;

bool StillLoaded(const char* path) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr)
    dlclose(handle);
  return handle != nullptr;
}

TEST(LoadedPackage, OffersTheComponentWhileOpenAndNothingAfterwards) {
  {
    Designer::TLoadedPackage package(HOROLAN_PACKAGE);
    EXPECT_EQ(package.Manifest().Contains.size(), 3u);
    EXPECT_THAT(package.Description(), HasSubstr("THorolan"));
    const TypInfo::TClassInfo* info = Classes::GetClass("THorolan");
    ASSERT_NE(info, nullptr);
    // The host constructs the class from the package through the registry.
    Classes::TComponent* label = info->Create(nullptr);
    EXPECT_EQ(label->ClassName(), "THorolan");
    System::Free(label);
  }
  EXPECT_EQ(Classes::GetClass("THorolan"), nullptr);
  EXPECT_TRUE(Classes::PalettePages().empty());
  EXPECT_FALSE(StillLoaded(HOROLAN_PACKAGE));
}

// The Standard package registers classes that live in the platform, not in itself: while it is
// open they are on the page Standard, each with its picture from the package's own resources
// (found through the package that registered it), and closing it takes them all away again.
TEST(LoadedPackage, StandardPutsThePlatformsControlsOnItsPageAndTakesThemAway) {
  {
    Designer::TLoadedPackage package(HOROLAN_STANDARD_PACKAGE);
    EXPECT_THAT(package.Description(), HasSubstr("Standard controls"));
    ASSERT_EQ(Classes::PalettePages().size(), 1u);
    const Classes::TPalettePage& page = Classes::PalettePages().front();
    EXPECT_EQ(page.Name, "Standard");
    std::vector<std::string> names;
    for (Classes::TComponentClass info : page.Classes) {
      names.emplace_back(info->ClassName);
      EXPECT_TRUE(package.Registered(*info)) << info->ClassName;
      EXPECT_NE(System::ModuleOf(info), package.Module()) << "a class of the platform's";
      std::string resource(info->ClassName);
      for (char& c : resource) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      Graphics::TBitmap picture;
      picture.LoadFromResourceName(package.Module(), resource);
      EXPECT_EQ(picture.Width(), 24) << info->ClassName;
      EXPECT_EQ(picture.Height(), 24) << info->ClassName;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"TLabel", "TPanel", "TEdit", "TSpeedButton"}));
    Classes::TComponent* panel = Classes::FindClass("TPanel").Create(nullptr);
    EXPECT_EQ(panel->ClassName(), "TPanel");
    System::Free(panel);
  }
  for (const char* name : {"TLabel", "TPanel", "TEdit", "TSpeedButton"})
    EXPECT_EQ(Classes::GetClass(name), nullptr) << name;
  EXPECT_TRUE(Classes::PalettePages().empty());
  EXPECT_FALSE(StillLoaded(HOROLAN_STANDARD_PACKAGE));
}

// The host pairs each class with the bitmap of its name in capitals, read from the library that
// it loaded: the dial on its white ground, the olive edge, the red hand.
TEST(LoadedPackage, GivesEachClassItsPalettePictureFromTheLibraryItself) {
  Designer::TLoadedPackage package(HOROLAN_PACKAGE);
  Graphics::TBitmap picture;
  picture.LoadFromResourceName(package.Module(), "THOROLAN");
  ASSERT_EQ(picture.Width(), 24);
  ASSERT_EQ(picture.Height(), 24);
  constexpr std::uint32_t White = 0xFFFFFF, Olive = 0x404000, Red = 0xFF0000;
  EXPECT_EQ(picture.Pixel(0, 0), White);
  EXPECT_EQ(picture.Pixel(23, 0), Olive);
  EXPECT_EQ(picture.Pixel(0, 23), Olive) << "bottom-left";
  const auto pixels = picture.Pixels();
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), Red), 3);
  EXPECT_THROW(picture.LoadFromResourceName(package.Module(), "TLABEL"), Graphics::EInvalidGraphic);
}

// Each hostile library fails with one reason, and leaves nothing registered and nothing open.
TEST(LoadedPackage, ABadLibraryIsClosedAgainWithNothingLeftBehind) {
  struct TCase {
    const char* Path;
    const char* Reason;
  };
  const TCase cases[] = {
      {FIXTURE_NO_MANIFEST, "the library has no package manifest"},
      {FIXTURE_BAD_MANIFEST, "manifest: the contains count 3 runs past the end (offset 15"},
      {FIXTURE_THROWING_INITIALIZE, "Initialize failed: the fixture refuses to load"},
      {FIXTURE_THROWING_REGISTER,
       "Horlan.Register$v failed: the fixture's Register fails after registering"},
      {HOROLAN_RESOURCE_FILE, "not a library: neither an ELF nor a PE file"},
  };
  for (const TCase& c : cases) {
    try {
      Designer::TLoadedPackage package(c.Path);
      ADD_FAILURE() << c.Path << " loaded";
    } catch (const System::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.Reason)) << c.Path;
    }
    EXPECT_TRUE(Classes::PalettePages().empty()) << c.Path;
    EXPECT_EQ(Classes::GetClass("TFixtureLabel"), nullptr) << c.Path;
    EXPECT_FALSE(StillLoaded(c.Path)) << c.Path;
  }
  // The host is unharmed: the real package still loads.
  Designer::TLoadedPackage package(HOROLAN_PACKAGE);
  EXPECT_NE(Classes::GetClass("THorolan"), nullptr);
}

// A library cut short anywhere is refused before the system's loader maps it, which would fault
// on touching the missing part.
TEST(LoadedPackage, ALibraryCutShortIsRefusedWithoutBeingLoaded) {
  std::ifstream in(HOROLAN_PACKAGE, std::ios::binary);
  const std::string whole{std::istreambuf_iterator<char>(in), {}};
  const std::string path = testing::TempDir() + "cut-short.dpl";
  for (int eighth = 1; eighth < 8; ++eighth) {
    const std::size_t length = whole.size() * eighth / 8;
    SCOPED_TRACE(length);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(whole.data(), static_cast<long>(length));
    EXPECT_THROW(Designer::TLoadedPackage package(path), System::EPackageError);
    EXPECT_FALSE(StillLoaded(path.c_str()));
    EXPECT_EQ(Classes::GetClass("THorolan"), nullptr);
  }
  std::remove(path.c_str());
}

}  // namespace

namespace {

TEST(ClassSource, ComponentClassesComeFromTheChosenPackagesOnly) {
  EXPECT_EQ(Classes::GetClass("THorolan"), nullptr) << "nothing is linked in";
  Designer::UsePackage(HOROLAN_PACKAGE);
  Designer::LoadComponentClasses();
  EXPECT_NE(Classes::GetClass("THorolan"), nullptr);
  Designer::UnloadPackages();
  EXPECT_EQ(Classes::GetClass("THorolan"), nullptr);
  EXPECT_FALSE(StillLoaded(HOROLAN_PACKAGE));

  Designer::UsePackage(FIXTURE_NO_MANIFEST);
  try {
    Designer::LoadComponentClasses();
    ADD_FAILURE() << "a library without a manifest gave classes";
  } catch (const Designer::TInputError& error) {
    EXPECT_THAT(error.what(), HasSubstr(std::string(FIXTURE_NO_MANIFEST) + ": the library has no"));
  }
  Designer::UnloadPackages();
}

}  // namespace

// A package swapped for another library between its check and its load: another process
// renames the two over the path again and again while the designer loads it. What the system's
// loader opens is what was checked, so the library that was never checked never runs; each
// load finds the package, or is refused.
TEST(LoadedPackage, WhatIsCheckedIsWhatLoadsHoweverThePathIsSwapped) {
  const std::string folder = testing::TempDir() + "swap-" + std::to_string(getpid());
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string path = folder + "/Horolan.dpl";
  const std::string marker = folder + "/loaded";
  ASSERT_EQ(setenv("HOROLAN_SWAP_MARKER", marker.c_str(), 1), 0);
  const std::string sources[] = {HOROLAN_PACKAGE, FIXTURE_SWAP_IN};
  ASSERT_EQ(symlink(sources[0].c_str(), path.c_str()), 0);
  std::atomic<bool> done = false;
  std::thread swapper([&] {
    const std::string next = folder + "/next";
    for (int i = 0; !done; ++i) {
      if (symlink(sources[i % 2].c_str(), next.c_str()) == 0)
        std::rename(next.c_str(), path.c_str());
    }
  });
  int loads = 0;
  for (int i = 0; i < 400; ++i) {
    try {
      Designer::TLoadedPackage package(path);
      ++loads;
    } catch (const System::EPackageError&) {  // the other library was there at the check
    }
  }
  done = true;
  swapper.join();
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "the library swapped in after the check ran";
  EXPECT_GT(loads, 0);
  unsetenv("HOROLAN_SWAP_MARKER");
  std::filesystem::remove_all(folder);
}

namespace {

// One library loaded twice is one library to the system: closing either load leaves the other's
// classes on the palette, and the last to close takes them away.
TEST(LoadedPackage, ALibraryLoadedTwiceKeepsItsClassesUntilTheLastLoadCloses) {
  struct TCase {
    const char* Path;
    const char* Class;
    bool ByUnload;  // the first load closed by Unload, else by going out of scope
  };
  for (const TCase& c : {TCase{HOROLAN_PACKAGE, "THorolan", false},
                         TCase{HOROLAN_STANDARD_PACKAGE, "TLabel", true}}) {
    auto first = std::make_unique<Designer::TLoadedPackage>(c.Path);
    {
      Designer::TLoadedPackage second(c.Path);
      const TypInfo::TClassInfo* info = Classes::GetClass(c.Class);
      ASSERT_NE(info, nullptr) << c.Path;
      c.ByUnload ? first->Unload() : first.reset();
      EXPECT_EQ(Classes::GetClass(c.Class), info) << c.Path;
      ASSERT_EQ(Classes::PalettePages().size(), 1U) << c.Path;
      EXPECT_THAT(Classes::PalettePages()[0].Classes, testing::Contains(info)) << c.Path;
      EXPECT_TRUE(second.Registered(*info)) << c.Path;
      System::Free(info->Create(nullptr));  // the library's code is still there to run
    }
    EXPECT_EQ(Classes::GetClass(c.Class), nullptr) << c.Path;
    EXPECT_TRUE(Classes::PalettePages().empty()) << c.Path;
  }
}

}  // namespace
