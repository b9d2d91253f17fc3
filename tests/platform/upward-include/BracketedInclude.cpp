// A file of the controls layer that includes the forms' header in brackets.
#include <vcl/Controls.hpp>
#include <vcl/Forms.hpp>
