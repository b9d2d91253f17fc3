#pragma once

#include <string>

#include "vcl/Forms.hpp"

// What every way of editing a form does alike: the designer's palette, `designer add`.
namespace Designer {

// The name a new component of `info` takes on `form`: its class name without the leading T and
// the lowest number from 1 up that no component of the form, nor the form itself, bears
// (Horolan1, Horolan2...).
std::string NextComponentName(const Forms::TForm& form, const TypInfo::TClassInfo& info);

// Creates a component of `info` owned by `form` and named `name` (the next free name when
// empty), a control standing on the form at the first place where it covers no other control,
// at the size a paint on the screen gives it.
// EComponentError for a name that is taken or no identifier; nothing is left on the form then.
Classes::TComponent& AddComponent(Forms::TForm& form, const TypInfo::TClassInfo& info,
                                  const std::string& name = {});

}  // namespace Designer
