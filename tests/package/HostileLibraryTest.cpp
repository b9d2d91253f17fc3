// The hostile libraries of the fuzzing corpus (tests/fuzz/package/hostile, made by its
// make-hostile.py), each refused for its own fault by the inspector and by the package loader,
// before any work beyond the file's size: natively and in the sanitizer build alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "LibraryReport.hpp"
#include "LoadedPackage.hpp"
#include "PackageFiles.hpp"
#include "vcl/Packages.hpp"

namespace {

using testing::HasSubstr;

TEST(HostileLibrary, EachIsRefusedForItsOwnFault) {
  struct TCase {
    std::string File;
    std::string Reason;
  };
  const TCase cases[] = {
      // Every type holds one name directory, every name one language directory: read as a tree,
      // 5 KB of them list eight million resources.
      {"pe-shared-directories.dpl", "a language directory that another entry holds already"},
      {"pe-directory-loop.dpl", "a name directory that another entry holds already"},
      // One name of a thousand characters, listed two hundred times.
      {"pe-shared-names.dpl", "resource names that add up to more than the resource tree holds"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string path = std::string(HOROLAN_HOSTILE_LIBRARIES) + "/" + c.File;
    const std::vector<std::uint8_t> file = ReadFileBytes(path);
    ASSERT_FALSE(file.empty());
    std::ostringstream report;
    try {
      Designer::InspectLibrary(file, report);
      ADD_FAILURE() << "inspected it";
    } catch (const System::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.Reason));
    }
    try {
      Designer::TLoadedPackage package(path);
      ADD_FAILURE() << "loaded it";
    } catch (const System::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.Reason));
    }
  }
}

}  // namespace
