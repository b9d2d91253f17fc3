// A file of the controls layer that includes its own layer's headers and those below, in each
// spelling: all of them compile.
#include <vcl/Graphics.hpp>
#include "../../../platform/include/controls/vcl/StdCtrls.hpp"
#include "vcl/Controls.hpp"
#include "vcl/EventLoop.hpp"

// A label is a control.
Controls::TControl* Shown(StdCtrls::TCustomLabel* label) {
  return label;
}
