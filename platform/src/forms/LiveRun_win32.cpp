#include <windows.h>

#include <io.h>

#include <cstdio>
#include <memory>
#include <string>

#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Win32Backend.hpp"

// The live form on Windows: a real window when the output is a console, and otherwise a log of
// the texts with keys from the input, as elsewhere. What the keys did goes to the standard
// error, and so does, in a window, the news that the form is shown once its first paint is on
// the screen.
namespace Forms {

namespace {

void Status(std::string_view message) {
  if (!message.empty())
    std::fprintf(stderr, "%s\n", SysUtils::ShownMessage(message).c_str());
}

bool IsConsole(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

int RunLogged(TForm& form, const TLiveKeyHandler& onKey, int inputFd, int outputFd) {
  TApplication& app = Application();
  auto backend = std::make_unique<Backends::TTextLogBackend>(inputFd, outputFd);
  const Backends::TTextLogBackend& log = *backend;
  THeadlessAgain restore;
  const TLiveStatus status = Status;
  app.SetOnKey([&](char key) { onKey(key, status); });
  app.SetBackend(std::move(backend));
  form.Show();
  app.Run();
  form.Hide();
  return SysUtils::ExitStatusOfSignal(log.QuitSignal());
}

}  // namespace

int RunLive(TForm& form, std::string_view keyHelp, TLiveKeyHandler onKey, int inputFd,
            int outputFd) {
  if (!IsConsole(outputFd))
    return RunLogged(form, onKey, inputFd, outputFd);
  TApplication& app = Application();
  THeadlessAgain restore;
  const TLiveStatus status = Status;
  app.SetOnKey([&](char key) { onKey(key, status); });
  app.SetBackend(std::make_unique<Backends::TWin32Backend>());
  form.Show();
  app.ProcessMessages();
  Status(std::string(form.Caption().View()) + " is shown; keys: " + std::string(keyHelp));
  app.Run();
  form.Hide();
  return 0;
}

}  // namespace Forms
