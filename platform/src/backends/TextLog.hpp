#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "vcl/Controls.hpp"
#include "vcl/Graphics.hpp"

namespace Backends {

// The surface of a log of what a form shows, shared by each build's log backend: the text that
// one paint writes, and the text each control wrote last. Text measures in character cells, as
// on a terminal.
class TTextLog final : public Graphics::TSurface {
 public:
  void FillRect(const Types::TRect&, Graphics::TColor) override {}
  void StretchDraw(const Types::TRect&, const Graphics::TBitmap&) override {}
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;

  void BeginPaint();
  // The line "Name: text\n" to log for the paint that ends: only what writes text (labels; a
  // form only fills its ground), and only when that text has changed.
  std::optional<std::string> EndPaint(const Controls::TControl& control);
  void Forget(const Controls::TControl& control);

 private:
  std::unordered_map<const Controls::TControl*, std::string> FLastText;
  std::string FText;
  bool FPainting = false;
  bool FWroteText = false;
};

}  // namespace Backends
