// A file of the controls layer that includes the forms' header: the controls do not see it.
#include "vcl/Controls.hpp"
#include "vcl/Forms.hpp"
