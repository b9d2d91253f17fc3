// Form files that know the forms layer's classes by name, without including its header.
#include "vcl/Streaming.hpp"

void Show(Forms::TForm& form);
