// A folder that is no layer.
#include "vcl/System.hpp"
