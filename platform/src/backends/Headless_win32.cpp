#include <windows.h>

#include "vcl/Backends.hpp"

namespace Backends {

// No screen and no input: only the next timer can wake the loop. Deadlines count on the
// system's tick count, the monotonic clock of this build.
void THeadlessBackend::Wait(std::optional<std::int64_t> deadline) {
  if (!deadline) {
    Sleep(INFINITE);
    return;
  }
  const auto now = static_cast<std::int64_t>(GetTickCount64());
  if (*deadline > now)
    Sleep(static_cast<DWORD>(*deadline - now));
}

}  // namespace Backends
