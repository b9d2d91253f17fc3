#include <unistd.h>

#include <cerrno>

#include "vcl/Backends.hpp"
#include "vcl/StdCtrls.hpp"

namespace Backends {

TTextLogBackend::TTextLogBackend(int inputFd, int outputFd)
    : TInputBackend(inputFd), FOutputFd(outputFd) {}

Graphics::TSurface& TTextLogBackend::BeginPaint(const Controls::TControl&) {
  FText.clear();
  FPainting = true;
  return *this;
}

// Only labels are logged, and only when what they show has changed: a repaint of the same
// text is no news.
void TTextLogBackend::EndPaint(const Controls::TControl& control) {
  FPainting = false;
  if (dynamic_cast<const StdCtrls::TCustomLabel*>(&control) == nullptr)
    return;
  auto [last, first] = FLastText.try_emplace(&control, FText);
  if (!first && last->second == FText)
    return;
  last->second = FText;
  std::string line(control.Name().View());
  line += ": ";
  line += FText;
  line += '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = write(FOutputFd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TTextLogBackend::TextOut(int, int, std::string_view text, const Graphics::TFontData&) {
  if (FPainting)
    FText += text;
}

Types::TSize TTextLogBackend::TextExtent(std::string_view text, const Graphics::TFontData&) {
  return {static_cast<int>(text.size()) * CellWidthPx, CellHeightPx};
}

// Keys come a line at a time here; the line ends are not keys.
void TTextLogBackend::Input(std::string_view bytes) {
  for (char key : bytes) {
    if (key != '\n' && key != '\r')
      Key(key);
  }
}

}  // namespace Backends
