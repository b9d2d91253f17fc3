#include <unordered_map>

#include "vcl/Backends.hpp"

namespace Backends {

// The drawing of each control's latest paint, as the surface that paints draw on.
class THeadlessBackend::TRecorder final : public Graphics::TSurface {
 public:
  using TOps = System::TList<TDrawOp>;
  using TKey = const Controls::TControl*;

  void FillRect(const Types::TRect& rect, Graphics::TColor color) override {
    if (Current)
      Current->push_back({TDrawOp::TKind::Fill, rect, {}, {}, color});
  }

  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override {
    const Types::TSize size = TextExtent(text, font);
    if (Current) {
      Current->push_back(
          {TDrawOp::TKind::Text,
           {x, y, Types::SaturatingAdd(x, size.cx), Types::SaturatingAdd(y, size.cy)},
           System::AnsiString(text),
           font,
           font.Color});
    }
  }

  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override {
    return Graphics::PlainTextExtent(text, font);
  }

  void StretchDraw(const Types::TRect& rect, const Graphics::TBitmap& picture) override {
    if (Current) {
      const auto pixels = picture.Pixels();
      Current->push_back({TDrawOp::TKind::Picture,
                          rect,
                          {},
                          {},
                          {},
                          {picture.Width(), picture.Height()},
                          {pixels.begin(), pixels.end()}});
    }
  }

  std::unordered_map<TKey, TOps, std::hash<TKey>, std::equal_to<TKey>,
                     System::TAllocator<std::pair<const TKey, TOps>>>
      LastPaint;
  TOps* Current = nullptr;
};

THeadlessBackend::THeadlessBackend() : FRecorder(std::make_unique<TRecorder>()) {}
THeadlessBackend::~THeadlessBackend() = default;

Graphics::TSurface& THeadlessBackend::Screen() {
  return *FRecorder;
}

Graphics::TSurface& THeadlessBackend::BeginPaint(const Controls::TControl& control) {
  FRecorder->Current = &FRecorder->LastPaint[&control];
  FRecorder->Current->clear();
  return *FRecorder;
}

void THeadlessBackend::EndPaint(const Controls::TControl&) {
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
