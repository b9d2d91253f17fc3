#include "backends/TextLogBackend.hpp"

#include "vcl/SysUtils.hpp"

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

// Measured as the terminal measures it: the text's baseline in its cell's row.
int TTextLog::TextAscent(const Graphics::TFontData&) {
  return CellHeightPx - 1;
}

void TTextLog::BeginPaint() {
  FText.clear();
  FPainting = true;
  FWroteText = false;
}

// Only what writes text is logged (labels; a form only fills its ground), and only when that text
// has changed: a repaint of the same text is no news.
std::optional<std::string> TTextLog::EndPaint(const Controls::TControl& control) {
  FPainting = false;
  if (!FWroteText)
    return std::nullopt;
  auto [last, first] = FLastText.try_emplace(&control, FText);
  if (!first && last->second == FText)
    return std::nullopt;
  last->second = FText;
  // What a form holds is shown, never written raw to whoever reads the log.
  return SysUtils::ShownText(control.Name().View()) + ": " + SysUtils::ShownText(FText) + "\n";
}

void TTextLog::Forget(const Controls::TControl& control) {
  FLastText.erase(&control);
}

TTextLogBackend::TTextLogBackend(int inputFd, int outputFd) : FLog(OpenLog(inputFd, outputFd)) {}

TTextLogBackend::~TTextLogBackend() = default;

Graphics::TSurface& TTextLogBackend::Screen() {
  return FLog->Surface;
}

Graphics::TSurface& TTextLogBackend::BeginPaint(const Controls::TControl&) {
  FLog->Surface.BeginPaint();
  return FLog->Surface;
}

void TTextLogBackend::EndPaint(const Controls::TControl& control) {
  if (const auto line = FLog->Surface.EndPaint(control))
    FLog->Write(*line);
}

void TTextLogBackend::Wait(std::optional<std::int64_t> deadline) {
  FLog->Wait(deadline, Sink());
}

void TTextLogBackend::Forget(const Controls::TControl& control) {
  FLog->Surface.Forget(control);
}

bool TTextLogBackend::Quitting() const {
  return FLog->Quitting();
}

int TTextLogBackend::QuitSignal() const {
  return FLog->QuitSignal();
}

}  // namespace Backends
