#pragma once
#if !defined(VCL30_LAYER_BACKENDS)
#error "vcl/Win32Backend.hpp is of the platform's backends layer, which this code does not link"
#endif

#include <memory>

#include "vcl/Controls.hpp"

namespace Backends {

// Real windows on the Windows desktop: each form that is shown gets a top-level window. A paint
// draws with GDI, in the control's font, on the window's backing bitmap and invalidates that part
// of the window, so that WM_PAINT puts it on screen. Waiting runs the system's message loop
// (GetMessage/DispatchMessage) with a system timer (SetTimer) for the next due timer tick; a key
// typed into a form's window, or the mouse on it, ends the wait, so that what its handler changed
// is painted at once, and closing a form's window asks the application whether it may close.
class TWin32Backend final : public Controls::TBackend {
 public:
  TWin32Backend();
  ~TWin32Backend() override;
  TWin32Backend(const TWin32Backend&) = delete;
  TWin32Backend& operator=(const TWin32Backend&) = delete;

  Graphics::TSurface& Screen() override;
  Graphics::TSurface& BeginPaint(const Controls::TControl& control) override;
  void EndPaint(const Controls::TControl& control) override;
  void Wait(std::optional<std::int64_t> deadline) override;
  void Forget(const Controls::TControl& control) override;
  Controls::TScreenMetrics Metrics() const override;
  Types::TRect WindowFrame() const override;
  void ActiveWindowChanged(const Controls::TWinControl* window) override;
  void EndFrame() override;
  // The system's clipboard, as Unicode text there; reading it answers at once.
  bool SetClipboardText(std::string_view text) override;
  void ReadClipboardText(TClipboardReader reader) override;
  // The window's menu bar is the system's (an HMENU): WM_COMMAND runs the item chosen.
  std::optional<int> SetMenuBar(const Controls::TWinControl& window,
                                Menus::TMainMenu* menu) override;
  // A popup menu is the system's too (TrackPopupMenu); the item chosen comes back to the window
  // as a WM_COMMAND, as a bar's item does.
  bool PopupMenu(const Controls::TWinControl& window, Menus::TPopupMenu& menu,
                 Types::TPoint at) override;

  // The system's window (an HWND) that shows `window` (a form), or null while it has none.
  void* WindowOf(const Controls::TWinControl& window) const;
  // The message-only window (an HWND) whose WM_TIMER ends a wait.
  void* TimerWindow() const;

  class TDesktop;

 private:
  std::unique_ptr<TDesktop> FDesktop;
};

}  // namespace Backends
