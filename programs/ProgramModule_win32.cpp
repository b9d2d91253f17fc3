#include "ProgramModule.hpp"

namespace FormProgram {

// The program's resources are in its resource section, which the system reads; the module is
// the one that holds this code.
TProgramModule::TProgramModule() {
  FModule.Instance = System::ModuleOf(&FModule);
}

TProgramModule::~TProgramModule() = default;

}  // namespace FormProgram
