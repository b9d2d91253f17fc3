#pragma once

#include <memory>

#include "vcl/Forms.hpp"

namespace Designer {

// The form that `new` saves and that `edit` opens for a file not there yet: Form1 captioned
// 'Clock', holding one label, Horolan1, at its defaults (the example form), read in the design
// state as a form to edit is.
std::unique_ptr<Forms::TForm> NewForm();

}  // namespace Designer
