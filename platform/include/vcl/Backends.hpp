#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "vcl/Controls.hpp"
#include "vcl/Graphics.hpp"

namespace Forms {
class TForm;
}

// Where the message loop draws and waits: headless for tests and previews, and the screens
// of later builds.
namespace Backends {

class TBackend {
 public:
  virtual ~TBackend() = default;
  // For measuring text outside a paint.
  virtual Graphics::TSurface& Screen() = 0;
  // The surface that one paint of `control` draws on, and the end of that paint.
  virtual Graphics::TSurface& BeginPaint(const Controls::TControl& control) = 0;
  virtual void EndPaint(const Controls::TControl& control) = 0;
  // Blocks until `deadline` (monotonic milliseconds) or an event of the backend's own.
  virtual void Wait(std::optional<std::int64_t> deadline) = 0;
  // The control is going away; drop whatever the backend keeps for it.
  virtual void Forget(const Controls::TControl&) {}
};

// No screen: the drawing of each control's latest paint is kept, so tests and previews can
// read what was drawn.
class THeadlessBackend : public TBackend, private Graphics::TSurface {
 public:
  struct TDrawOp {
    enum class TKind : std::uint8_t { Fill, Text };
    TKind Kind;
    Types::TRect Rect;  // on the form
    System::AnsiString Text;
    Graphics::TFontData Font;
    Graphics::TColor Color;
  };

  Graphics::TSurface& Screen() override { return *this; }
  Graphics::TSurface& BeginPaint(const Controls::TControl& control) override;
  void EndPaint(const Controls::TControl& control) override;
  void Wait(std::optional<std::int64_t> deadline) override;
  void Forget(const Controls::TControl& control) override { FLastPaint.erase(&control); }

  // What the latest paint of `control` drew, and its texts joined.
  std::span<const TDrawOp> LastPaint(const Controls::TControl& control) const;
  std::string LastText(const Controls::TControl& control) const;

 private:
  void FillRect(const Types::TRect& rect, Graphics::TColor color) override;
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;

  using TOps = System::TList<TDrawOp>;
  using TKey = const Controls::TControl*;
  std::unordered_map<TKey, TOps, std::hash<TKey>, std::equal_to<TKey>,
                     System::TAllocator<std::pair<const TKey, TOps>>>
      FLastPaint;
  TOps* FCurrent = nullptr;
};

}  // namespace Backends
