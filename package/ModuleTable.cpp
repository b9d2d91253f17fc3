/*
 * Builds a constant table of load and unload function pairs, headed by their count and address.
 * Some rows name a module's own functions; others use a generated pair that only moves a slot of
 * UseCounters, as the component's pair does.
 */
#include "ModuleTable.hpp"

#include <cstddef>

#include "vcl/ModuleEntries.hpp"

namespace Horolan {

// Starts at zero as static storage; a load takes a slot to -1 and the matching unload returns it
// to 0.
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

// The index is a template argument because the entry functions take none.
template <int Counter>
constexpr System::TModuleEntries Counting{CountLoad<Counter>, CountUnload<Counter>};

constexpr int SysInitCounter = 0;
// The last slot; indexes given to Counting must stay below it, or two modules share a counter.
constexpr int ComponentCounter = CountedModules - 1;

}  // namespace

// The head takes only the address of the table's own entries, so naming the table in its
// initializer works.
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
        {Horlan::Initialization, Horlan::Finalization},
    },
};

static_assert(offsetof(TModuleTable, Entries) == sizeof(System::TPackageInfoTable),
              "the entries follow the head directly");

}  // namespace Horolan

// The component module has no work at load or unload; its pair only counts, and it is exported
// under the module's name.
void Horlan::Initialization() {
  --Horolan::UseCounters[Horolan::ComponentCounter];
}
void Horlan::Finalization() {
  ++Horolan::UseCounters[Horolan::ComponentCounter];
}
