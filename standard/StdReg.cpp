#include <array>

#include "ModuleTable.hpp"
#include "vcl/Buttons.hpp"
#include "vcl/Classes.hpp"
#include "vcl/ExtCtrls.hpp"
#include "vcl/StdCtrls.hpp"

// The registration module: puts the platform's own controls on the palette page Standard. The
// classes live in the platform library, not in this package, so withdrawing the package's
// classes by their module would miss them: the module's unload entry withdraws them itself.
namespace StdReg {

namespace {

constexpr std::array<Classes::TComponentClass, 4> Controls = {
    &StdCtrls::TLabel::ClassInfo,
    &ExtCtrls::TPanel::ClassInfo,
    &StdCtrls::TEdit::ClassInfo,
    &Buttons::TSpeedButton::ClassInfo,
};

}  // namespace

void Register() {
  Classes::RegisterComponents("Standard", Controls.data(), static_cast<int>(Controls.size()) - 1);
}

void Initialization() {
  --Standard::UseCounters[Standard::CountedModules - 1];
}

void Finalization() {
  for (Classes::TComponentClass info : Controls) Classes::UnRegisterComponent(*info);
  ++Standard::UseCounters[Standard::CountedModules - 1];
}

}  // namespace StdReg
