#include "LiveForm.hpp"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "LiveKeys.hpp"
#include "vcl/Backends.hpp"

namespace Designer {

int RunLive(Forms::TForm& form, TSaveForm save, int inputFd, int outputFd) {
  Forms::TApplication& app = Forms::Application();
  std::unique_ptr<Forms::TBackend> owned;
  Backends::TTerminalBackend* terminal = nullptr;
  Backends::TTextLogBackend* log = nullptr;
  if (isatty(outputFd)) {
    auto backend = std::make_unique<Backends::TTerminalBackend>(inputFd, outputFd);
    terminal = backend.get();
    owned = std::move(backend);
  } else {
    auto backend = std::make_unique<Backends::TTextLogBackend>(inputFd, outputFd);
    log = backend.get();
    owned = std::move(backend);
  }
  auto status = [&](std::string_view message) {
    if (terminal == nullptr) {
      // The output is the log; news of the keys goes beside it.
      if (!message.empty())
        std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
      return;
    }
    std::string line(LiveKeyHelp);
    if (!message.empty())
      line += "  |  " + std::string(message);
    terminal->SetStatus(std::move(line));
  };

  THeadlessAgain restore;
  app.SetOnKey([&](char key) { HandleLiveKey(key, form, save, status); });
  app.SetBackend(std::move(owned));
  status("");
  form.Show();
  app.Run();
  form.Hide();
  const int signal = terminal != nullptr ? terminal->QuitSignal() : log->QuitSignal();
  return signal == 0 ? 0 : 128 + signal;
}

}  // namespace Designer
