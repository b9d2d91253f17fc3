/*
 * Drives the package loader with a hand-made table of four modules whose entries write to a shared
 * log, so the order of calls can be compared as text. Two globals pick the module whose entry
 * throws, and the fixture resets them and the log before each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/Packages.hpp"

namespace {

using testing::ElementsAre;

std::vector<std::string> Log;
int FailingInitialization = -1;
int FailingFinalization = -1;

template <int Module>
void Initialization() {
  // The throw comes before the log line, so a module that failed to start leaves no entry.
  if (Module == FailingInitialization)
    throw System::Exception("init " + std::to_string(Module));
  Log.push_back("init " + std::to_string(Module));
}

template <int Module>
void Finalization() {
  // Logged before the throw, so a finalizer that fails still shows that it was called.
  Log.push_back("fin " + std::to_string(Module));
  if (Module == FailingFinalization)
    throw System::Exception("fin " + std::to_string(Module));
}

struct TFourModules {
  System::TPackageInfoTable Head;
  System::TModuleEntries Entries[4];
};

// The head points into this same object. Its count of 4 includes the module without entries, which
// is why 2 is missing from the expected logs.
const TFourModules Table = {{4, Table.Entries},
                            {{Initialization<0>, Finalization<0>},
                             {Initialization<1>, Finalization<1>},
                             {nullptr, nullptr},  // a module with neither entry
                             {Initialization<3>, Finalization<3>}}};

class PackageLoader : public testing::Test {
 protected:
  void SetUp() override {
    Log.clear();
    FailingInitialization = -1;
    FailingFinalization = -1;
  }
};

TEST_F(PackageLoader, InitializesInTableOrderAndFinalizesInReverse) {
  System::PackageLoad(&Table.Head, 4);
  EXPECT_THAT(Log, ElementsAre("init 0", "init 1", "init 3"));
  Log.clear();
  System::PackageUnload(&Table.Head, 4);
  EXPECT_THAT(Log, ElementsAre("fin 3", "fin 1", "fin 0"));
}

TEST_F(PackageLoader, AFailedInitializationTearsDownTheModulesBeforeIt) {
  FailingInitialization = 3;
  EXPECT_THROW(System::PackageLoad(&Table.Head, 4), System::Exception);
  EXPECT_THAT(Log, ElementsAre("init 0", "init 1", "fin 1", "fin 0"));
}

TEST_F(PackageLoader, AFailedFinalizationStillRunsTheOthersAndIsReported) {
  FailingFinalization = 1;
  try {
    System::PackageUnload(&Table.Head, 4);
    ADD_FAILURE() << "the failure was lost";
  } catch (const System::Exception& error) {
    EXPECT_STREQ(error.what(), "fin 1");
  }
  EXPECT_THAT(Log, ElementsAre("fin 3", "fin 1", "fin 0"));
}

TEST_F(PackageLoader, RefusesATableThatDisagreesWithItsCount) {
  const System::TPackageInfoTable noEntries{4, nullptr};
  for (int count : {3, 5, -1}) {
    EXPECT_THROW(System::PackageLoad(&Table.Head, count), System::EPackageError) << count;
    EXPECT_THROW(System::PackageUnload(&Table.Head, count), System::EPackageError) << count;
  }
  EXPECT_THROW(System::PackageLoad(nullptr, 0), System::EPackageError);
  EXPECT_THROW(System::PackageLoad(&noEntries, 4), System::EPackageError);
  // A refusal that came only after some entries had run would leave lines here.
  EXPECT_TRUE(Log.empty());
}

}  // namespace
