#pragma once

#include <string>
#include <string_view>

#include "vcl/Forms.hpp"

// What every way of editing a form does alike: the designer's palette, `designer add`.
namespace Designer {

// The name a new component of `info` takes on `form`: its class name without the leading T and
// the lowest number from 1 up that no component of the form, nor the form itself, bears
// (Horolan1, Horolan2...).
std::string NextComponentName(const Forms::TForm& form, const TypInfo::TClassInfo& info);

// Creates a component of `info` named `name` (the next free name when empty) in `container`, a
// control of the form that holds controls (the form itself when null): owned by it, as a form
// file nests it, and a control standing on it at the first place where it covers no other
// control, in the container's pixels, at the size a paint on the screen gives it; a Caption
// of nothing becomes its name.
// EComponentError for a name that is taken or no identifier; nothing is left on the form then.
Classes::TComponent& AddComponent(Forms::TForm& form, const TypInfo::TClassInfo& info,
                                  const std::string& name = {},
                                  Controls::TWinControl* container = nullptr);

// The control of `form` named `name` (in any case) that holds controls, for a new component to
// stand on; EComponentError naming what is wrong otherwise.
Controls::TWinControl& ContainerNamed(Forms::TForm& form, std::string_view name);

}  // namespace Designer
