// A header that no layer has.
#include "vcl/Nowhere.hpp"
