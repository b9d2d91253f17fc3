#pragma once

#include <string>
#include <string_view>

#include "vcl/Classes.hpp"

// Properties as the command line names them: `Font.Color` on a component, `Left=8` onto one.
namespace Designer {

// A published property reached from an object by a dotted path: the object that holds it (the
// component, or its font for `Font.Color`) and the property.
struct TPropertyPlace {
  System::TObject* Holder = nullptr;
  const TypInfo::TPropInfo* Prop = nullptr;
};

// TInputError when a part of the path names no property, or a part before a dot holds no
// object; the message names the class and the property it was likely meant to be.
TPropertyPlace FindProperty(System::TObject& instance, std::string_view path);

// Reads the assignment `Property=Value` that starts at `from` in `argument` onto `component`,
// the value as a form file writes it. TInputError quoting the argument, with the column in it.
void AssignArgument(Classes::TComponent& component, const std::string& argument,
                    std::size_t from = 0);

}  // namespace Designer
