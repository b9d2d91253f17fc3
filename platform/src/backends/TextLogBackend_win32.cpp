#include <windows.h>
// The surface's own TextOut, not the system's macro of that name.
#undef TextOut

#include <io.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <string>
#include <utility>

#include "backends/TextLogBackend.hpp"
#include "vcl/SysUtils.hpp"

// The log on Windows: the input is read by a thread of its own, since a pipe cannot be waited
// for, and the console's Ctrl-C and Ctrl-Break stand for the signals they send elsewhere.
namespace Backends {

namespace {

constexpr char CtrlC = '\x03';

// Holds a critical section for the length of a block.
class TLocked {
 public:
  explicit TLocked(CRITICAL_SECTION& section) : FSection(section) {
    EnterCriticalSection(&FSection);
  }
  ~TLocked() { LeaveCriticalSection(&FSection); }
  TLocked(const TLocked&) = delete;
  TLocked& operator=(const TLocked&) = delete;

 private:
  CRITICAL_SECTION& FSection;
};

// What the reading thread and the log share; it lives as long as either holds it, since the
// thread may still be waiting for input when the run is over.
struct TInput {
  HANDLE Handle = INVALID_HANDLE_VALUE;
  HANDLE Ready = nullptr;  // set when bytes, the end of the input or a console signal wait
  CRITICAL_SECTION Section;
  std::string Bytes;
  bool Ended = false;
  int Signal = 0;

  TInput() {
    InitializeCriticalSection(&Section);
    Ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  ~TInput() {
    if (Ready != nullptr)
      CloseHandle(Ready);
    DeleteCriticalSection(&Section);
  }
  TInput(const TInput&) = delete;
  TInput& operator=(const TInput&) = delete;
};

DWORD WINAPI ReadInput(void* parameter) {
  const std::unique_ptr<std::shared_ptr<TInput>> held(
      static_cast<std::shared_ptr<TInput>*>(parameter));
  TInput& input = **held;
  char buffer[256];
  for (;;) {
    DWORD count = 0;
    const bool read = ReadFile(input.Handle, buffer, sizeof buffer, &count, nullptr) != 0;
    const TLocked locked(input.Section);
    if (!read || count == 0) {
      input.Ended = true;
      SetEvent(input.Ready);
      return 0;
    }
    input.Bytes.append(buffer, count);
    SetEvent(input.Ready);
  }
}

// The input of the log now running, for the console's signals, which come on a thread of the
// system's own: held while a signal is told, however the log ends meanwhile. It is made when the
// first log opens, so that loading the platform registers no destructor of its own.
std::atomic<std::shared_ptr<TInput>>& Signalled() {
  static std::atomic<std::shared_ptr<TInput>> signalled;
  return signalled;
}

BOOL WINAPI ConsoleSignal(DWORD event) {
  const std::shared_ptr<TInput> input = Signalled().load();
  if (input == nullptr)
    return FALSE;
  const TLocked locked(input->Section);
  input->Signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  SetEvent(input->Ready);
  return TRUE;
}

class TWindowsLog final : public TTextLogBackend::TLog {
 public:
  TWindowsLog(int inputFd, int outputFd)
      : FOutput(reinterpret_cast<HANDLE>(_get_osfhandle(outputFd))),
        FInput(std::make_shared<TInput>()) {
    FInput->Handle = reinterpret_cast<HANDLE>(_get_osfhandle(inputFd));
    auto* held = new std::shared_ptr<TInput>(FInput);
    HANDLE thread = CreateThread(nullptr, 0, ReadInput, held, 0, nullptr);
    if (thread == nullptr) {
      delete held;
      throw System::EOutOfResources("The input of the log cannot be read");
    }
    CloseHandle(thread);
    Signalled().store(FInput);
    SetConsoleCtrlHandler(ConsoleSignal, TRUE);
  }
  ~TWindowsLog() override {
    SetConsoleCtrlHandler(ConsoleSignal, FALSE);
    Signalled().store(nullptr);
  }
  TWindowsLog(const TWindowsLog&) = delete;
  TWindowsLog& operator=(const TWindowsLog&) = delete;

  void Write(const std::string& line) override {
    DWORD written = 0;
    for (std::size_t done = 0; done < line.size(); done += written) {
      if (!WriteFile(FOutput, line.data() + done, static_cast<DWORD>(line.size() - done), &written,
                     nullptr) ||
          written == 0) {
        return;
      }
    }
  }

  void Wait(std::optional<std::int64_t> deadline, Controls::TEventSink& sink) override {
    DWORD timeout = INFINITE;
    if (deadline) {
      timeout = static_cast<DWORD>(
          std::max<std::int64_t>(*deadline - SysUtils::Clock().MonotonicMs(), 0));
    }
    WaitForSingleObject(FInput->Ready, timeout);
    Take(sink);
  }

  bool Quitting() const override { return FQuitting; }
  int QuitSignal() const override { return FQuitSignal; }

 private:
  // What came in since the last wait: keys a line at a time, the line ends not keys.
  void Take(Controls::TEventSink& sink) {
    std::string bytes;
    bool ended = false;
    int signal = 0;
    {
      const TLocked locked(FInput->Section);
      bytes.swap(FInput->Bytes);
      ended = std::exchange(FInput->Ended, false);
      signal = std::exchange(FInput->Signal, 0);
      ResetEvent(FInput->Ready);
    }
    for (char key : bytes) {
      if (key == CtrlC)
        Quit(SIGINT, sink);
      else if (key != '\n' && key != '\r')
        sink.KeyPressed(key);
    }
    if (signal != 0)
      Quit(signal, sink);
    if (ended)
      Quit(0, sink);
  }

  void Quit(int signal, Controls::TEventSink& sink) {
    if (!FQuitting)
      FQuitSignal = signal;
    FQuitting = true;
    sink.QuitRequested();
  }

  HANDLE FOutput;
  std::shared_ptr<TInput> FInput;
  bool FQuitting = false;
  int FQuitSignal = 0;
};

}  // namespace

std::unique_ptr<TTextLogBackend::TLog> OpenLog(int inputFd, int outputFd) {
  return std::make_unique<TWindowsLog>(inputFd, outputFd);
}

}  // namespace Backends
