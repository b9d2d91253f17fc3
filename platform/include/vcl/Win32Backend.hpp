#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "vcl/Backends.hpp"

namespace Forms {
class TForm;
}

namespace Backends {

// Real windows on the Windows desktop: each form that is shown gets a top-level window. A paint
// draws with GDI, in the control's font, on the window's backing bitmap and invalidates that part
// of the window, so that WM_PAINT puts it on screen. Waiting runs the system's message loop
// (GetMessage/DispatchMessage) with a system timer (SetTimer) for the next due timer tick;
// closing a form's window ends the application's loop. Keys typed into a form's window go to the
// key handler.
class TWin32Backend final : public TBackend, private Graphics::TSurface {
 public:
  TWin32Backend();
  ~TWin32Backend() override;
  TWin32Backend(const TWin32Backend&) = delete;
  TWin32Backend& operator=(const TWin32Backend&) = delete;

  Graphics::TSurface& Screen() override { return *this; }
  Graphics::TSurface& BeginPaint(const Controls::TControl& control) override;
  void EndPaint(const Controls::TControl& control) override;
  void Wait(std::optional<std::int64_t> deadline) override;
  void Forget(const Controls::TControl& control) override;

  using TKeyHandler = std::function<void(char key)>;
  void SetOnKey(TKeyHandler handler) { FOnKey = std::move(handler); }
  // A key ends the wait, so that what its handler changed is painted at once.
  void Key(char key) {
    if (FOnKey)
      FOnKey(key);
    FWoken = true;
  }

  // The window (an HWND) that shows `form`, or null while it has none.
  void* WindowOf(const Forms::TForm& form) const;
  // The message-only window (an HWND) whose WM_TIMER ends a wait.
  void* TimerWindow() const;

  struct TWindow;
  struct TFontCache;

 private:
  void FillRect(const Types::TRect& rect, Graphics::TColor color) override;
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;

  TWindow& WindowFor(const Forms::TForm& form);

  std::unordered_map<const Forms::TForm*, std::unique_ptr<TWindow>> FWindows;
  // Where each control was last painted, on its form.
  std::unordered_map<const Controls::TControl*, Types::TRect> FPainted;
  std::unique_ptr<TFontCache> FFonts;
  TWindow* FCurrent = nullptr;  // the window being painted on
  void* FMeasureDC = nullptr;   // measures text outside a paint
  void* FTimerWindow = nullptr;
  bool FWoken = false;
  TKeyHandler FOnKey;
};

}  // namespace Backends
