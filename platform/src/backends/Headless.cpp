#include <unordered_map>

#include "vcl/Backends.hpp"

namespace Backends {

// The drawing of each control's latest paint, as the surface that paints draw on.
class THeadlessBackend::TRecorder final : public Graphics::TSurface {
 public:
  using TOps = System::TList<TDrawOp>;
  using TKey = const Controls::TControl*;

  // The font of an operation that draws no text, made once: a font holds its name's block.
  static const Graphics::TFontData& NoFont() {
    static const Graphics::TFontData font;
    return font;
  }

  // The next operation of the paint, in the place of the last paint's when there was one: a
  // paint like the last allocates nothing.
  TDrawOp& Next(TDrawOp::TKind kind, const Types::TRect& rect, const Graphics::TFontData& font,
                Graphics::TColor color) {
    if (Used == Current->size())
      Current->push_back({kind, rect, {}, font, color});
    TDrawOp& op = (*Current)[Used++];
    op.Kind = kind;
    op.Rect = rect;
    op.Font = font;
    op.Color = color;
    return op;
  }

  void FillRect(const Types::TRect& rect, Graphics::TColor color) override {
    if (Current) {
      TDrawOp& op = Next(TDrawOp::TKind::Fill, rect, NoFont(), color);
      op.Text = {};
      op.PictureSize = {};
      op.Pixels.clear();
    }
  }

  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override {
    const Types::TSize size = TextExtent(text, font);
    if (Current) {
      TDrawOp& op = Next(TDrawOp::TKind::Text,
                         {x, y, Types::SaturatingAdd(x, size.cx), Types::SaturatingAdd(y, size.cy)},
                         font, font.Color);
      // The last paint's text block holds the new text when it has room.
      op.Text.Rewrite(static_cast<int>(text.size()));
      op.Text += text;
      op.PictureSize = {};
      op.Pixels.clear();
    }
  }

  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override {
    return Graphics::PlainTextExtent(text, font);
  }

  void StretchDraw(const Types::TRect& rect, const Graphics::TBitmap& picture) override {
    if (Current) {
      const auto pixels = picture.Pixels();
      TDrawOp& op = Next(TDrawOp::TKind::Picture, rect, NoFont(), {});
      op.Text = {};
      op.PictureSize = {picture.Width(), picture.Height()};
      op.Pixels.assign(pixels.begin(), pixels.end());
    }
  }

  std::unordered_map<TKey, TOps, std::hash<TKey>, std::equal_to<TKey>,
                     System::TAllocator<std::pair<const TKey, TOps>>>
      LastPaint;
  TOps* Current = nullptr;
  std::size_t Used = 0;  // of the current paint's operations
};

THeadlessBackend::THeadlessBackend() : FRecorder(std::make_unique<TRecorder>()) {}
THeadlessBackend::~THeadlessBackend() = default;

Graphics::TSurface& THeadlessBackend::Screen() {
  return *FRecorder;
}

Graphics::TSurface& THeadlessBackend::BeginPaint(const Controls::TControl& control) {
  FRecorder->Current = &FRecorder->LastPaint[&control];
  FRecorder->Used = 0;
  return *FRecorder;
}

// The operations of the last paint that this one did not reuse are gone.
void THeadlessBackend::EndPaint(const Controls::TControl&) {
  if (TRecorder::TOps* ops = FRecorder->Current)
    ops->erase(ops->begin() + static_cast<std::ptrdiff_t>(FRecorder->Used), ops->end());
  FRecorder->Current = nullptr;
}

void THeadlessBackend::Wait(std::optional<std::int64_t> deadline) {
  EventLoop::SleepUntil(deadline);
}

void THeadlessBackend::Forget(const Controls::TControl& control) {
  FRecorder->LastPaint.erase(&control);
}

std::span<const THeadlessBackend::TDrawOp> THeadlessBackend::LastPaint(
    const Controls::TControl& control) const {
  auto found = FRecorder->LastPaint.find(&control);
  if (found == FRecorder->LastPaint.end())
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
