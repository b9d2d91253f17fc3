#pragma once

#include <string>
#include <string_view>

#include "vcl/Classes.hpp"

// Properties as the command line sets them: `Left=8` onto a component.
namespace Designer {

// Reads the assignment `Property=Value` that starts at `from` in `argument` onto `component`,
// the value as a form file writes it. TInputError quoting the argument, with the column in it.
void AssignArgument(Classes::TComponent& component, const std::string& argument,
                    std::size_t from = 0);

}  // namespace Designer
