#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/SysUtils.hpp"

namespace Forms {

namespace {

// The form in a window of the desktop; what the keys did goes to the standard error. A display
// lost on the way ends the run with one line and status 2.
int RunInWindow(TForm& form, std::unique_ptr<Backends::TDesktopBackend> windows,
                const TLiveKeyHandler& onKey) {
  TApplication& app = Application();
  const Backends::TDesktopBackend& shown = *windows;
  const TLiveStatus status = [](std::string_view message) {
    if (!message.empty())
      std::fprintf(stderr, "%s\n", SysUtils::ShownMessage(message).c_str());
  };
  THeadlessAgain restore;
  app.SetOnKey([&](char key) { onKey(key, status); });
  app.SetBackend(std::move(windows));
  form.Show();
  app.Run();
  form.Hide();
  if (const std::optional<std::string> lost = shown.ConnectionLost()) {
    std::fprintf(stderr, "%s\n", lost->c_str());
    return 2;
  }
  return SysUtils::ExitStatusOfSignal(shown.QuitSignal());
}

}  // namespace

int RunLive(TForm& form, std::string_view keyHelp, TLiveKeyHandler onKey, int inputFd,
            int outputFd) {
  if (std::unique_ptr<Backends::TDesktopBackend> windows = Backends::DesktopWindows())
    return RunInWindow(form, std::move(windows), onKey);
  TApplication& app = Application();
  std::unique_ptr<Controls::TBackend> owned;
  Backends::TTerminalBackend* terminal = nullptr;
  Backends::TTextLogBackend* log = nullptr;
  // A terminal that cannot place its cursor (dumb) gets the log, as a pipe does.
  if (Backends::TerminalCanDraw(outputFd)) {
    auto backend = std::make_unique<Backends::TTerminalBackend>(inputFd, outputFd);
    backend->SetCtrlZStops(true);
    terminal = backend.get();
    owned = std::move(backend);
  } else {
    auto backend = std::make_unique<Backends::TTextLogBackend>(inputFd, outputFd);
    log = backend.get();
    owned = std::move(backend);
  }
  const std::string help(keyHelp);
  const TLiveStatus status = [&](std::string_view message) {
    // A message may quote the form (a failed save): it is shown, never written raw.
    const std::string shown = SysUtils::ShownMessage(message);
    if (terminal == nullptr) {
      // The output is the log; what the keys did goes beside it.
      if (!shown.empty())
        std::fprintf(stderr, "%s\n", shown.c_str());
      return;
    }
    std::string line = help;
    if (!shown.empty())
      line += "  |  " + shown;
    terminal->SetStatus(std::move(line));
  };

  THeadlessAgain restore;
  app.SetOnKey([&](char key) { onKey(key, status); });
  app.SetBackend(std::move(owned));
  status("");
  form.Show();
  app.Run();
  form.Hide();
  const int signal = terminal != nullptr ? terminal->QuitSignal() : log->QuitSignal();
  return SysUtils::ExitStatusOfSignal(signal);
}

}  // namespace Forms
