#include "ClassSource.hpp"

#include "Horlan.hpp"

namespace Designer {

// The component library is linked into the host; its Register puts THorolan on the palette.
void LoadComponentClasses() {
  static bool loaded = false;
  if (loaded)
    return;
  Horlan::Register();
  loaded = true;
}

}  // namespace Designer
