#pragma once

// What the form windows hear of the keyboard, the mouse buttons, activation and the menu loop,
// one line each, in the file HOROLAN_WIN32_TRACE names (appended to; none when it is unset):
// the tick, the window's title, the message, its wParam, the foreground and focus windows and
// the modifiers the system holds down. It tells a key that never came from one that came as
// something else, or to a window that was not the one with the keys.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace Backends {

inline std::FILE* MessageTraceFile() {
  static std::FILE* const file = [] {
    const char* path = std::getenv("HOROLAN_WIN32_TRACE");
    return path != nullptr && *path != '\0' ? std::fopen(path, "a") : nullptr;
  }();
  return file;
}

inline const char* TracedMessageName(UINT message) {
  struct TName {
    UINT Message;
    const char* Name;
  };
  static constexpr TName Names[] = {
      {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_KEYUP, "WM_KEYUP"},
      {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
      {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_CHAR, "WM_CHAR"},
      {WM_SYSCHAR, "WM_SYSCHAR"},
      {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_CANCELMODE, "WM_CANCELMODE"},
      {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"},
      {WM_EXITMENULOOP, "WM_EXITMENULOOP"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
      {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_DESTROY, "WM_DESTROY"},
  };
  for (const TName& name : Names) {
    if (name.Message == message)
      return name.Name;
  }
  return nullptr;
}

// `what` is a message's name, or an event of the backend's own (with no message).
inline void TraceLine(HWND hwnd, const char* what, WPARAM wParam) {
  std::FILE* file = MessageTraceFile();
  if (file == nullptr)
    return;
  char title[64] = "";
  if (hwnd != nullptr)
    GetWindowTextA(hwnd, title, static_cast<int>(std::size(title)));
  char held[16] = "";
  if (GetAsyncKeyState(VK_CONTROL) < 0)
    std::strcat(held, "Ctrl ");
  if (GetAsyncKeyState(VK_MENU) < 0)
    std::strcat(held, "Alt ");
  if (GetAsyncKeyState(VK_SHIFT) < 0)
    std::strcat(held, "Shift");
  // The foreground window by its title and its process too: one of another program's says who
  // took the keys.
  const HWND foreground = GetForegroundWindow();
  char foregroundTitle[64] = "";
  DWORD foregroundProcess = 0;
  if (foreground != nullptr) {
    GetWindowTextA(foreground, foregroundTitle, static_cast<int>(std::size(foregroundTitle)));
    GetWindowThreadProcessId(foreground, &foregroundProcess);
  }
  std::fprintf(
      file, "%lu '%s' %s wp=%#lx fg=%p '%s' of process %lu (this %lu) focus=%p held=[%s]\n",
      static_cast<unsigned long>(GetTickCount()), title, what, static_cast<unsigned long>(wParam),
      static_cast<void*>(foreground), foregroundTitle,
      static_cast<unsigned long>(foregroundProcess),
      static_cast<unsigned long>(GetCurrentProcessId()), static_cast<void*>(GetFocus()), held);
  std::fflush(file);
}

inline void TraceMessage(HWND hwnd, UINT message, WPARAM wParam) {
  if (MessageTraceFile() == nullptr)
    return;
  if (const char* name = TracedMessageName(message))
    TraceLine(hwnd, name, wParam);
}

}  // namespace Backends
