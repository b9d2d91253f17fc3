#include "LiveForm.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "LiveKeys.hpp"
#include "vcl/Win32Backend.hpp"

// The live form on Windows: a real window, with the same keys as on a terminal. News of the
// keys goes to the standard error. The run ends when the window is closed or q is typed.
namespace Designer {

namespace {

void Status(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace

int RunLive(Forms::TForm& form, TSaveForm save, int /*inputFd*/, int /*outputFd*/) {
  Forms::TApplication& app = Forms::Application();
  THeadlessAgain restore;
  app.SetOnKey([&](char key) { HandleLiveKey(key, form, save, Status); });
  app.SetBackend(std::make_unique<Backends::TWin32Backend>());
  form.Show();
  app.ProcessMessages();
  Status(std::string(form.Caption().View()) + " is shown; keys: " + std::string(LiveKeyHelp));
  app.Run();
  form.Hide();
  return 0;
}

}  // namespace Designer
