#include <cstdlib>

#include "vcl/Backends.hpp"

namespace Backends {

Graphics::TSurface& THeadlessBackend::BeginPaint(const Controls::TControl& control) {
  FCurrent = &FLastPaint[&control];
  FCurrent->clear();
  return *this;
}

void THeadlessBackend::EndPaint(const Controls::TControl&) {
  FCurrent = nullptr;
}

void THeadlessBackend::FillRect(const Types::TRect& rect, Graphics::TColor color) {
  if (FCurrent)
    FCurrent->push_back({TDrawOp::TKind::Fill, rect, {}, {}, color});
}

void THeadlessBackend::TextOut(int x, int y, std::string_view text,
                               const Graphics::TFontData& font) {
  const Types::TSize size = TextExtent(text, font);
  if (FCurrent) {
    FCurrent->push_back({TDrawOp::TKind::Text,
                         {x, y, x + size.cx, y + size.cy},
                         System::AnsiString(text),
                         font,
                         font.Color});
  }
}

// Every character takes a cell half as wide as the font is high, so measuring is exact and
// the same everywhere.
Types::TSize THeadlessBackend::TextExtent(std::string_view text, const Graphics::TFontData& font) {
  const int height = std::abs(font.Height);
  return {static_cast<int>(text.size()) * ((height + 1) / 2), height + 2};
}

std::span<const THeadlessBackend::TDrawOp> THeadlessBackend::LastPaint(
    const Controls::TControl& control) const {
  auto found = FLastPaint.find(&control);
  if (found == FLastPaint.end())
    return {};
  return found->second;
}

std::string THeadlessBackend::LastText(const Controls::TControl& control) const {
  std::string text;
  for (const TDrawOp& op : LastPaint(control)) {
    if (op.Kind == TDrawOp::TKind::Text)
      text += op.Text.View();
  }
  return text;
}

}  // namespace Backends
