/*
 * Checks the package's table of twenty module entries: its layout, whose entry points stand in
 * each place, and the counters that some of them move. Platform pairs are known by their
 * addresses, the package's counting pairs by running them and comparing snapshots of UseCounters.
 * The counters are shared by the tests, so a test that moves them must bring them back to zero.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ModuleTable.hpp"
#include "vcl/ModuleEntries.hpp"

namespace {

using Horolan::CountedModules;
using Horolan::ModuleTable;
using Horolan::UseCounters;

// A copy, so a snapshot taken earlier stays as it was when the counters move.
std::vector<std::int32_t> Counters() {
  return {UseCounters, UseCounters + CountedModules};
}

TEST(ModuleTable, HeadGivesTheCountAndTheEntriesDirectlyBehindIt) {
  const System::TPackageInfoTable* table = Horolan::GetPackageInfoTable();
  ASSERT_EQ(table, &ModuleTable.Head);
  EXPECT_EQ(table->UnitCount, 20);
  const auto* behindHead = reinterpret_cast<const char*>(table) + sizeof(*table);
  EXPECT_EQ(reinterpret_cast<const char*>(table->UnitInfo), behindHead);
  EXPECT_EQ(table->UnitInfo, ModuleTable.Entries);
}

// A counting pair is recognised by what it does: its entries move one counter, and only it.
TEST(ModuleTable, PlatformModulesAndCountingPairsStandInTheirPlaces) {
  const System::TModuleEntries platform[] = {
      {System::Initialization, System::Finalization},
      {SysUtils::Initialization, SysUtils::Finalization},
      {ActiveX::Initialization, ActiveX::Finalization},
      {Consts::Initialization, Consts::Finalization},
      {TypInfo::Initialization, TypInfo::Finalization},
      {Classes::Initialization, Classes::Finalization},
      {Graphics::Initialization, Graphics::Finalization},
      {Printers::Initialization, Printers::Finalization},
      {Forms::Initialization, Forms::Finalization},
      {Menus::Initialization, Menus::Finalization},
      {Controls::Initialization, Controls::Finalization},
      {StdCtrls::Initialization, StdCtrls::Finalization},
      {ExtCtrls::Initialization, ExtCtrls::Finalization},
  };
  // Seven counting places leave 13 of the 20 for the platform, one for each row of the list above.
  const std::set<int> countingPlaces = {1, 3, 5, 11, 12, 16, 20};  // counted from 1

  const System::TModuleEntries* next = platform;
  std::set<int> countersMoved;
  for (int place = 1; place <= 20; ++place) {
    const System::TModuleEntries& entry = ModuleTable.Entries[place - 1];
    // The pointer next moves on just here, so the platform's pairs must come in list order,
    // whatever counting pairs stand between them.
    if (!countingPlaces.contains(place)) {
      EXPECT_EQ(entry.Initialization, next->Initialization) << "entry " << place;
      EXPECT_EQ(entry.Finalization, next->Finalization) << "entry " << place;
      ++next;
      continue;
    }
    const auto before = Counters();
    entry.Initialization();
    auto after = Counters();
    // Finds the first counter that differs; with none, moved is the end and the assertion stops
    // before it serves as an index.
    const auto moved = std::mismatch(before.begin(), before.end(), after.begin()).first;
    ASSERT_NE(moved, before.end()) << "entry " << place << " counts nothing";
    const auto counter = static_cast<int>(moved - before.begin());
    std::vector<std::int32_t> expected = before;
    // Initialization counts down: from 0 the counter goes to -1, and Finalization brings it back
    // to 0.
    --expected[static_cast<std::size_t>(counter)];
    EXPECT_EQ(after, expected) << "entry " << place << " moves more than its own counter";
    entry.Finalization();
    EXPECT_EQ(Counters(), before) << "entry " << place;
    countersMoved.insert(counter);
  }
  // Two pairs on one counter would leave fewer than seven in the set.
  EXPECT_EQ(countersMoved.size(), 7u) << "each counting pair has a counter of its own";
  // The component module's pair comes last.
  EXPECT_EQ(ModuleTable.Entries[19].Initialization, &Horlan::Initialization);
  EXPECT_EQ(ModuleTable.Entries[19].Finalization, &Horlan::Finalization);
}

TEST(ModuleTable, LoadThenUnloadLeavesEveryCounterAsItWas) {
  const std::vector<std::int32_t> start(CountedModules, 0);
  ASSERT_EQ(Counters(), start) << "counters start at zero";
  Horolan::PackageLoad();
  EXPECT_EQ(Counters(), std::vector<std::int32_t>(CountedModules, -1));
  Horolan::PackageUnload();
  EXPECT_EQ(Counters(), start);
}

}  // namespace
