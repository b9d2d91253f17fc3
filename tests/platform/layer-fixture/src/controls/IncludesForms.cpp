// A control that reaches up into the forms layer, in each spelling of the include.
#include <vcl/Forms.hpp>
#include "../../include/forms/vcl/Forms.hpp"
#include "vcl/Controls.hpp"
#include "vcl/Forms.hpp"
