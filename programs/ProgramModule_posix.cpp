#include <cstdint>

#include "ProgramModule.hpp"

// The program's resource file and where it ends, linked in by FormResources.cpp.
extern "C" const std::uint8_t HorolanProgramResources[];
extern "C" const std::uint8_t HorolanProgramResourcesEnd[];

namespace FormProgram {

TProgramModule::TProgramModule() {
  FModule.Instance = System::ModuleOf(&FModule);
  FModule.Resources = {HorolanProgramResources, HorolanProgramResourcesEnd};
  System::RegisterModule(&FModule);
}

TProgramModule::~TProgramModule() {
  System::UnregisterModule(&FModule);
}

}  // namespace FormProgram
