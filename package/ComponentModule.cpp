#include "ModuleTable.hpp"

// The component module has no work at load or unload; its pair only counts, and it is exported
// under the module's name.
void Horlan::Initialization() {
  --Horolan::UseCounters[Horolan::CountedModules - 1];
}
void Horlan::Finalization() {
  ++Horolan::UseCounters[Horolan::CountedModules - 1];
}
