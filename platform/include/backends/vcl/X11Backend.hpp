#pragma once
#if !defined(VCL30_LAYER_BACKENDS)
#error "vcl/X11Backend.hpp is of the platform's backends layer, which this code does not link"
#endif

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Backends.hpp"

namespace Backends {

// Windows on an X11 desktop: each form that is shown gets a top-level window of its own, placed
// at the form's screen place where the window manager allows, titled with its caption
// (_NET_WM_NAME in UTF-8) and closed through WM_DELETE_WINDOW, which asks the application. A
// paint draws with cairo on the window's back buffer (a pixmap of its size) and copies only the
// painted control's area to the window; an expose copies the exposed area again. Text is set by
// cairo in the font fontconfig finds for the form's font name (the classic names mapped as
// DesktopFontFamily says), at the screen's DPI (Xft.dpi). Keys come through xkbcommon in
// whatever layout the server has; the X connection's descriptor is one more thing the loop's one
// wait watches, with SIGINT, SIGTERM and SIGHUP. A connection lost ends the run: the backend asks
// the application to quit and ConnectionLost says why. On a screen of 192 DPI or more each of a
// form's pixels is 2 x 2 of the screen's (3 x 3 from 288): places, sizes, the mouse and Metrics
// are in the form's pixels, pictures are drawn pixel-exact at that scale (nearest, never
// smoothed), and text is set at the screen's DPI. The class is in the module libvcl30_x11, not
// in vcl30: DesktopWindows loads it, and what makes the class itself links the module.
class TX11Backend final : public TDesktopBackend {
 public:
  // Connects to `display` (null: the one DISPLAY names); EInvalidOperation when it cannot.
  explicit TX11Backend(const char* display = nullptr);
  ~TX11Backend() override;
  TX11Backend(const TX11Backend&) = delete;
  TX11Backend& operator=(const TX11Backend&) = delete;

  Graphics::TSurface& Screen() override;
  Graphics::TSurface& BeginPaint(const Controls::TControl& control) override;
  void EndPaint(const Controls::TControl& control) override;
  void Wait(std::optional<std::int64_t> deadline) override;
  void Forget(const Controls::TControl& control) override;
  Controls::TScreenMetrics Metrics() const override;
  Types::TRect WindowFrame() const override;
  void ActiveWindowChanged(const Controls::TWinControl* window) override;
  int QuitSignal() const override;
  // The desktop's CLIPBOARD selection, in UTF-8 there: what is set is offered to other programs
  // while this one runs and nobody copies after it; reading asks the selection's owner, whose
  // answer comes from the loop's wait, or nothing after 2 seconds without one. Texts of up to
  // 1 MiB in UTF-8 go across, in one piece or in INCR's pieces; larger ones are refused both ways.
  bool SetClipboardText(std::string_view text) override;
  void ReadClipboardText(TClipboardReader reader) override;
  std::string ClipboardFault() const override;

  // The X window (an xcb_window_t) that shows `form`, or 0 while it has none.
  std::uint32_t WindowOf(const Controls::TWinControl& form) const;
  // Sends what is queued and waits until the server has done it, so that what was drawn is on
  // the screen: for tests that photograph it.
  void Sync();
  // The areas copied to the windows since the last call, each on its window in the form's
  // pixels: what the server was asked to show anew.
  std::vector<Types::TRect> TakeCopied();
  std::optional<std::string> ConnectionLost() const override;

  class TDesktop;

 private:
  std::unique_ptr<TDesktop> FDesktop;
};

// The font family that stands in on this desktop for a form's font `name`: the classic Windows
// names map to installed fonts of the same metrics (Liberation) or, where none has them, to
// DejaVu; any other name is looked up by fontconfig as it is.
std::string DesktopFontFamily(std::string_view name);

}  // namespace Backends
