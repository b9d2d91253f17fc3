#include <windows.h>

#include "vcl/EventLoop.hpp"

namespace EventLoop {

// Deadlines count on the system's tick count, the monotonic clock of this build.
void SleepUntil(std::optional<std::int64_t> deadline) {
  if (!deadline) {
    Sleep(INFINITE);
    return;
  }
  const auto now = static_cast<std::int64_t>(GetTickCount64());
  if (*deadline > now)
    Sleep(static_cast<DWORD>(*deadline - now));
}

}  // namespace EventLoop
