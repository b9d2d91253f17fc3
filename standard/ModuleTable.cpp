/*
 * Supplies the table through which the package is loaded and unloaded: a head with the entry count
 * and the entries' address, then one pair of load and unload routines a module. PackageLoad and
 * PackageUnload work from that head. Modules without work of their own get a pair that only moves
 * their number in UseCounters.
 */
#include "ModuleTable.hpp"

#include <cstddef>

#include "vcl/ModuleEntries.hpp"

namespace Standard {

// Index 6, the last, is moved by StdReg's own two entries and not by a Counting pair.
std::int32_t UseCounters[CountedModules];

namespace {

template <int Counter>
void CountLoad() {
  --UseCounters[Counter];
}

template <int Counter>
void CountUnload() {
  ++UseCounters[Counter];
}

template <int Counter>
constexpr System::TModuleEntries Counting{CountLoad<Counter>, CountUnload<Counter>};

constexpr int SysInitCounter = 0;

}  // namespace

// A row too few would still compile and leave an empty pair at the end, so ModuleCount has to
// change together with the rows.
const TModuleTable ModuleTable = {
    {ModuleCount, ModuleTable.Entries},
    {
        Counting<SysInitCounter>,
        {System::Initialization, System::Finalization},
        Counting<1>,
        {SysUtils::Initialization, SysUtils::Finalization},
        Counting<2>,
        {ActiveX::Initialization, ActiveX::Finalization},
        {Consts::Initialization, Consts::Finalization},
        {TypInfo::Initialization, TypInfo::Finalization},
        {Classes::Initialization, Classes::Finalization},
        {Graphics::Initialization, Graphics::Finalization},
        Counting<3>,
        Counting<4>,
        {Printers::Initialization, Printers::Finalization},
        {Forms::Initialization, Forms::Finalization},
        {Menus::Initialization, Menus::Finalization},
        Counting<5>,
        {Controls::Initialization, Controls::Finalization},
        {StdCtrls::Initialization, StdCtrls::Finalization},
        {ExtCtrls::Initialization, ExtCtrls::Finalization},
        {StdReg::Initialization, StdReg::Finalization},
    },
};

static_assert(offsetof(TModuleTable, Entries) == sizeof(System::TPackageInfoTable),
              "the entries follow the head directly");

}  // namespace Standard
