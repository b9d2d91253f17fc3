#include <cstdio>
#include <memory>
#include <string>

#include "backends/LiveRun.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Win32Backend.hpp"

// The live form on Windows: a real window. What the keys did goes to the standard error, and so
// does the news that the form is shown, once its first paint is on the screen.
namespace Backends {

namespace {

void Status(std::string_view message) {
  std::fprintf(stderr, "%s\n", SysUtils::ShownMessage(message).c_str());
}

}  // namespace

int RunLive(Forms::TForm& form, std::string_view keyHelp, TLiveKeyHandler onKey, int /*inputFd*/,
            int /*outputFd*/) {
  Forms::TApplication& app = Forms::Application();
  THeadlessAgain restore;
  const TLiveStatus status = Status;
  app.SetOnKey([&](char key) { onKey(key, status); });
  app.SetBackend(std::make_unique<TWin32Backend>());
  form.Show();
  app.ProcessMessages();
  Status(std::string(form.Caption().View()) + " is shown; keys: " + std::string(keyHelp));
  app.Run();
  form.Hide();
  return 0;
}

}  // namespace Backends
