#include "LiveForm.hpp"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>

#include "vcl/Backends.hpp"
#include "vcl/TypInfo.hpp"

namespace Designer {

namespace {

// The keys that turn a clock setting over, through the setting's write side.
struct TToggleKey {
  char Key;
  std::string_view Property;
};
constexpr std::array<TToggleKey, 4> ToggleKeys = {{
    {'d', "ShowDate"},
    {'t', "ShowTime"},
    {'u', "DateFmtUK"},
    {'h', "TimeFmt24hr"},
}};

constexpr std::string_view KeyHelp = "d date  t time  u UK date  h 24h  w save  q quit";

// Turns the Boolean property over on every component of the form that publishes it; says
// what it became, or that nothing on the form has it.
std::string Toggle(Forms::TForm& form, std::string_view property) {
  std::string result = std::string(property) + ": nothing on this form has it";
  for (Classes::TComponent* component : form.Components()) {
    const TypInfo::TPropInfo* prop = TypInfo::GetPropInfo(component->ClassType(), property);
    if (prop == nullptr || prop->PropType->Kind != TypInfo::TTypeKind::Boolean || !prop->Set) {
      continue;
    }
    const bool next = std::get<std::int64_t>(prop->Get(*component)) == 0;
    prop->Set(*component, std::int64_t{next});
    result = std::string(property) + (next ? " on" : " off");
  }
  return result;
}

// Puts the screen back to no screen however the run ends, so a terminal is given back.
struct THeadlessAgain {
  ~THeadlessAgain() {
    Forms::Application().SetBackend(std::make_unique<Backends::THeadlessBackend>());
  }
};

}  // namespace

int RunLive(Forms::TForm& form, TSaveForm save, int inputFd, int outputFd) {
  Forms::TApplication& app = Forms::Application();
  std::unique_ptr<Backends::TInputBackend> owned;
  Backends::TTerminalBackend* terminal = nullptr;
  if (isatty(outputFd)) {
    auto backend = std::make_unique<Backends::TTerminalBackend>(inputFd, outputFd);
    terminal = backend.get();
    owned = std::move(backend);
  } else {
    owned = std::make_unique<Backends::TTextLogBackend>(inputFd, outputFd);
  }
  Backends::TInputBackend& backend = *owned;
  auto status = [&](std::string_view message) {
    if (terminal == nullptr) {
      // The output is the log; news of the keys goes beside it.
      if (!message.empty())
        std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
      return;
    }
    std::string line(KeyHelp);
    if (!message.empty())
      line += "  |  " + std::string(message);
    terminal->SetStatus(std::move(line));
  };

  backend.SetOnKey([&](char key) {
    if (key == 'q' || key == '\x1b') {
      app.Terminate();
      return;
    }
    try {
      if (key == 'w') {
        status(save ? save() : "nowhere to save");
        return;
      }
      for (const TToggleKey& toggle : ToggleKeys) {
        if (toggle.Key == key)
          status(Toggle(form, toggle.Property));
      }
    } catch (const std::exception& error) {
      status(error.what());
    }
  });

  THeadlessAgain restore;
  app.SetBackend(std::move(owned));
  status("");
  form.Show();
  app.Run();
  form.Hide();
  return backend.QuitSignal() == 0 ? 0 : 128 + backend.QuitSignal();
}

}  // namespace Designer
