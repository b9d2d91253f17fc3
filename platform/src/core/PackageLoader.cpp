/*
 * Starts a package's modules from first to last and stops them from last to first, so that a
 * module can rely on those before it in the table. Both ways check the table before running
 * anything, and skip an entry's null functions.
 */
#include <exception>

#include "vcl/Packages.hpp"

namespace System {

namespace {

void CheckTable(const TPackageInfoTable* Table, int Count) {
  if (Table == nullptr || Table->UnitInfo == nullptr) {
    throw EPackageError("The package gave no module table");
  }
  if (Count != Table->UnitCount || Count < 0) {
    throw EPackageError("The package's module table holds " + std::to_string(Table->UnitCount) +
                        " entries, not " + std::to_string(Count));
  }
}

}  // namespace

void PackageLoad(const TPackageInfoTable* Table, int Count) {
  CheckTable(Table, Count);
  const TModuleEntries* entries = Table->UnitInfo;
  int done = 0;
  try {
    for (; done < Count; ++done) {
      if (entries[done].Initialization != nullptr)
        entries[done].Initialization();
    }
  } catch (...) {
    // The module that failed set nothing up; the ones before it did.
    while (done-- > 0) {
      // With entry 2 failing, `done` is 2 and the loop's test lowers it to 1, so entries 1 and 0
      // are finalized, in that order.
      try {
        if (entries[done].Finalization != nullptr)
          entries[done].Finalization();
      } catch (...) {  // NOLINT(bugprone-empty-catch): the first failure is the one to report
      }
    }
    throw;
  }
}

void PackageUnload(const TPackageInfoTable* Table, int Count) {
  CheckTable(Table, Count);
  const TModuleEntries* entries = Table->UnitInfo;
  std::exception_ptr first;
  for (int i = Count; i-- > 0;) {
    try {
      if (entries[i].Finalization != nullptr)
        entries[i].Finalization();
    } catch (...) {
      // A failure does not keep the remaining modules from being finalized; later ones are dropped
      // in favour of the first.
      if (!first)
        first = std::current_exception();
    }
  }
  if (first)
    std::rethrow_exception(first);
}

}  // namespace System
