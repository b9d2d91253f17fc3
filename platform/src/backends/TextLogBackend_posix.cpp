#include "backends/InputListener.hpp"
#include "backends/TextLog.hpp"
#include "core/FileDescriptor_posix.hpp"
#include "vcl/Backends.hpp"

namespace Backends {

// The log written to a file descriptor, with keys read from another.
class TTextLogBackend::TLog final : public TInputListener::TReader {
 public:
  TLog(TTextLogBackend& backend, int inputFd, int outputFd)
      : Backend(backend), Listener(inputFd, *this), OutputFd(outputFd) {}

  // Keys come a line at a time here; the line ends are not keys.
  void Input(std::string_view bytes) override {
    for (char key : bytes) {
      if (key != '\n' && key != '\r')
        Listener.Key(key, Backend.Sink());
    }
  }

  TTextLogBackend& Backend;
  TInputListener Listener;
  TTextLog Log;
  int OutputFd;
};

TTextLogBackend::TTextLogBackend(int inputFd, int outputFd)
    : FLog(std::make_unique<TLog>(*this, inputFd, outputFd)) {}

TTextLogBackend::~TTextLogBackend() = default;

Graphics::TSurface& TTextLogBackend::Screen() {
  return FLog->Log;
}

Graphics::TSurface& TTextLogBackend::BeginPaint(const Controls::TControl&) {
  FLog->Log.BeginPaint();
  return FLog->Log;
}

void TTextLogBackend::EndPaint(const Controls::TControl& control) {
  // A log no one reads any more is no failure of the form.
  if (const auto line = FLog->Log.EndPaint(control))
    Platform::WriteAll(FLog->OutputFd, *line);
}

void TTextLogBackend::Wait(std::optional<std::int64_t> deadline) {
  FLog->Listener.Wait(deadline, Sink());
}

void TTextLogBackend::Forget(const Controls::TControl& control) {
  FLog->Log.Forget(control);
}

bool TTextLogBackend::Quitting() const {
  return FLog->Listener.Quitting();
}

int TTextLogBackend::QuitSignal() const {
  return FLog->Listener.QuitSignal();
}

}  // namespace Backends
