/*
 * Gathers the text drawn between BeginPaint and EndPaint, and returns it as a log line when it
 * differs from the control's last; text drawn outside a paint is dropped.
 */
#include "backends/TextLog.hpp"

#include "vcl/Backends.hpp"

namespace Backends {

void TTextLog::TextOut(int, int, std::string_view text, const Graphics::TFontData&) {
  if (FPainting) {
    FText += text;
    FWroteText = true;
  }
}

Types::TSize TTextLog::TextExtent(std::string_view text, const Graphics::TFontData&) {
  return {static_cast<int>(text.size()) * CellWidthPx, CellHeightPx};
}

void TTextLog::BeginPaint() {
  FText.clear();
  FPainting = true;
  FWroteText = false;
}

std::optional<std::string> TTextLog::EndPaint(const Controls::TControl& control) {
  FPainting = false;
  if (!FWroteText)
    return std::nullopt;
  // `first` is true when the control had no entry, so its first text is logged even if empty.
  auto [last, first] = FLastText.try_emplace(&control, FText);
  if (!first && last->second == FText)
    return std::nullopt;
  last->second = FText;
  return std::string(control.Name().View()) + ": " + FText + "\n";
}

void TTextLog::Forget(const Controls::TControl& control) {
  FLastText.erase(&control);
}

}  // namespace Backends
