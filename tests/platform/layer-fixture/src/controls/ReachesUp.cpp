// A control that reaches up into the forms layer: the layer check must refuse it.
#include "vcl/Controls.hpp"
#include "vcl/Forms.hpp"
