#include <cstdint>

#include "vcl/Packages.hpp"

// The resource file and where it ends, linked in by Resources.S.
extern "C" const std::uint8_t HorolanResourceFile[];
extern "C" const std::uint8_t HorolanResourceFileEnd[];

// The library's start-up module: when the system loads the library it tells the platform
// where the library is and where its resources are, and withdraws that when the library is
// unloaded. Nothing of the component's runs here.
namespace SysInit {

namespace {

System::TLibModule Module;

[[gnu::constructor]] void Attach() {
  Module.Instance = System::ModuleOf(&Module);
  Module.Resources = {HorolanResourceFile, HorolanResourceFileEnd};
  System::RegisterModule(&Module);
}

[[gnu::destructor]] void Detach() {
  System::UnregisterModule(&Module);
}

}  // namespace

}  // namespace SysInit
