#pragma once

#include <windows.h>

#include <string>

namespace Platform {

// The system's reason for a failure, in one line; the common ones read as they do on other
// systems, so that a message names the same cause whichever build gives it.
std::string SystemErrorText(DWORD error);

}  // namespace Platform
