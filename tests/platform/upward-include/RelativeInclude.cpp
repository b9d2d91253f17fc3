// A file of the controls layer that finds the forms' header by its path: the header itself
// refuses a file of a layer that does not link the forms.
#include "../../../platform/include/forms/vcl/Forms.hpp"
#include "vcl/Controls.hpp"
