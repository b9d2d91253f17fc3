#include <unordered_map>

#include "backends/InputListener.hpp"
#include "core/FileDescriptor_posix.hpp"
#include "vcl/Backends.hpp"
#include "vcl/SysUtils.hpp"

namespace Backends {

// The log's surface: what one paint writes, and the text each control wrote last.
class TTextLogBackend::TLog final : public Graphics::TSurface, public TInputListener::TReader {
 public:
  TLog(TTextLogBackend& backend, int inputFd, int outputFd)
      : Backend(backend), Listener(inputFd, *this), OutputFd(outputFd) {}

  void FillRect(const Types::TRect&, Graphics::TColor) override {}
  void StretchDraw(const Types::TRect&, const Graphics::TBitmap&) override {}

  void TextOut(int, int, std::string_view text, const Graphics::TFontData&) override {
    if (Painting) {
      Text += text;
      WroteText = true;
    }
  }

  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData&) override {
    return {static_cast<int>(text.size()) * CellWidthPx, CellHeightPx};
  }

  // Keys come a line at a time here; the line ends are not keys.
  void Input(std::string_view bytes) override {
    for (char key : bytes) {
      if (key != '\n' && key != '\r')
        Listener.Key(key, Backend.Sink());
    }
  }

  // Only what writes text is logged (labels; a form only fills its ground), and only when that
  // text has changed: a repaint of the same text is no news.
  void EndPaint(const Controls::TControl& control) {
    Painting = false;
    if (!WroteText)
      return;
    auto [last, first] = LastText.try_emplace(&control, Text);
    if (!first && last->second == Text)
      return;
    last->second = Text;
    // What a form holds is shown, never written raw to whoever reads the log.
    std::string line = SysUtils::ShownText(control.Name().View());
    line += ": ";
    line += SysUtils::ShownText(Text);
    line += '\n';
    Platform::WriteAll(OutputFd, line);  // a log no one reads any more is no failure of the form
  }

  TTextLogBackend& Backend;
  TInputListener Listener;
  int OutputFd;
  std::unordered_map<const Controls::TControl*, std::string> LastText;
  std::string Text;
  bool Painting = false;
  bool WroteText = false;
};

TTextLogBackend::TTextLogBackend(int inputFd, int outputFd)
    : FLog(std::make_unique<TLog>(*this, inputFd, outputFd)) {}

TTextLogBackend::~TTextLogBackend() = default;

Graphics::TSurface& TTextLogBackend::Screen() {
  return *FLog;
}

Graphics::TSurface& TTextLogBackend::BeginPaint(const Controls::TControl&) {
  FLog->Text.clear();
  FLog->Painting = true;
  FLog->WroteText = false;
  return *FLog;
}

void TTextLogBackend::EndPaint(const Controls::TControl& control) {
  FLog->EndPaint(control);
}

void TTextLogBackend::Wait(std::optional<std::int64_t> deadline) {
  FLog->Listener.Wait(deadline, Sink());
}

void TTextLogBackend::Forget(const Controls::TControl& control) {
  FLog->LastText.erase(&control);
}

bool TTextLogBackend::Quitting() const {
  return FLog->Listener.Quitting();
}

int TTextLogBackend::QuitSignal() const {
  return FLog->Listener.QuitSignal();
}

}  // namespace Backends
