#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "backends/InputListener.hpp"
#include "backends/ProcessSignals_posix.hpp"
#include "backends/TextLogBackend.hpp"
#include "core/FileDescriptor_posix.hpp"

namespace Backends {

namespace {

// The log written to a file descriptor, with keys read from another.
class TPosixLog final : public TTextLogBackend::TLog, private TInputListener::TReader {
 public:
  TPosixLog(int inputFd, int outputFd) : FListener(inputFd, outputFd, *this), FOutputFd(outputFd) {}

  void Write(const std::string& line) override {
    WaitForTheForeground();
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

  // A terminal that stops what writes to it from the background (stty tostop) would stop the
  // write with the loop's signals held; the log stops as that write would, with every signal
  // that ends a process let through, until it is brought to the foreground.
  void WaitForTheForeground() const {
    termios settings{};
    if (tcgetattr(FOutputFd, &settings) != 0 || (settings.c_lflag & TOSTOP) == 0)
      return;
    while (InBackgroundOf(FOutputFd)) {
      if (!StopProcess(SIGTTOU))
        return;  // no stop to be had (an orphaned group, SIGTTOU ignored): the write goes on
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
