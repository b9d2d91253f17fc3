#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "vcl/Backends.hpp"

namespace Backends {

// The surface of a log of what a form shows: the text that one paint writes, and the text each
// control wrote last. Text measures in character cells, as on a terminal.
class TTextLog final : public Graphics::TSurface {
 public:
  void FillRect(const Types::TRect&, Graphics::TColor) override {}
  void StretchDraw(const Types::TRect&, const Graphics::TBitmap&) override {}
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;
  int TextAscent(const Graphics::TFontData& font) override;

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

// The log's surface, and each build's own way out to the output and in from the input.
class TTextLogBackend::TLog {
 public:
  virtual ~TLog() = default;
  // A line of the log; a log no one reads any more is no failure of the form.
  virtual void Write(const std::string& line) = 0;
  // Waits for the deadline or the input, and tells `sink` of the keys read and of what ends the
  // run: the end of the input, a signal, Ctrl-C.
  virtual void Wait(std::optional<std::int64_t> deadline, Controls::TEventSink& sink) = 0;
  virtual bool Quitting() const = 0;
  virtual int QuitSignal() const = 0;

  TTextLog Surface;
};

// The log of this build, on the given input and output.
std::unique_ptr<TTextLogBackend::TLog> OpenLog(int inputFd, int outputFd);

}  // namespace Backends
