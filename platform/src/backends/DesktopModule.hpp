#pragma once

#include "vcl/Backends.hpp"

namespace Backends {

// The one function the module of the desktop's windows exports for DesktopWindows to find: it
// connects to the display DISPLAY names and gives the windows' backend, which the caller owns;
// EInvalidOperation when the display cannot be reached.
using TOpenDesktopWindows = TDesktopBackend* (*)();
inline constexpr char OpenDesktopWindowsName[] = "HorolanOpenDesktopWindows";
// The module's file, beside the platform's library.
inline constexpr char DesktopModuleFile[] = "libvcl30_x11.so";

}  // namespace Backends
