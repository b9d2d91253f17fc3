#include <cerrno>

#include "backends/InputListener.hpp"
#include "backends/TextLogBackend.hpp"
#include "core/FileDescriptor_posix.hpp"

namespace Backends {

namespace {

// The log written to a file descriptor, with keys read from another.
class TPosixLog final : public TTextLogBackend::TLog, private TInputListener::TReader {
 public:
  TPosixLog(int inputFd, int outputFd) : FListener(inputFd, outputFd, *this), FOutputFd(outputFd) {}

  void Write(const std::string& line) override {
    if (!Platform::WriteAll(FOutputFd, line))
      FListener.WriteFailed(errno);
  }

  void Wait(std::optional<std::int64_t> deadline, Controls::TEventSink& sink) override {
    FSink = &sink;
    FListener.Wait(deadline, sink);
    FSink = nullptr;
  }

  bool Quitting() const override { return FListener.Quitting(); }
  int QuitSignal() const override { return FListener.QuitSignal(); }

 private:
  // Keys come a line at a time here; the line ends are not keys.
  void Input(std::string_view bytes) override {
    for (char key : bytes) {
      if (key != '\n' && key != '\r')
        FListener.Key(key, *FSink);
    }
  }

  TInputListener FListener;
  int FOutputFd;
  Controls::TEventSink* FSink = nullptr;  // during a wait, where what was read goes
};

}  // namespace

std::unique_ptr<TTextLogBackend::TLog> OpenLog(int inputFd, int outputFd) {
  return std::make_unique<TPosixLog>(inputFd, outputFd);
}

}  // namespace Backends
