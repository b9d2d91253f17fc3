#include "LiveForm.hpp"

#include <array>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "vcl/Backends.hpp"
#include "vcl/TypInfo.hpp"
#include "vcl/Win32Backend.hpp"

// The live form on Windows: a real window, with the same keys as on a terminal. News of the
// keys goes to the standard error. The run ends when the window is closed or q is typed.
namespace Designer {

namespace {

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

constexpr std::string_view KeyHelp = "d date  t time  u UK date  h 24h  w save  q quit";

struct THeadlessAgain {
  ~THeadlessAgain() {
    Forms::Application().SetBackend(std::make_unique<Backends::THeadlessBackend>());
  }
};

void Status(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace

int RunLive(Forms::TForm& form, TSaveForm save, int /*inputFd*/, int /*outputFd*/) {
  Forms::TApplication& app = Forms::Application();
  auto backend = std::make_unique<Backends::TWin32Backend>();
  backend->SetOnKey([&](char key) {
    if (key == 'q' || key == '\x1b') {
      app.Terminate();
      return;
    }
    try {
      if (key == 'w') {
        Status(save ? save() : "nowhere to save");
        return;
      }
      for (const TToggleKey& toggle : ToggleKeys) {
        if (toggle.Key == key)
          Status(Toggle(form, toggle.Property));
      }
    } catch (const std::exception& error) {
      Status(error.what());
    }
  });
  THeadlessAgain restore;
  app.SetBackend(std::move(backend));
  form.Show();
  app.ProcessMessages();
  Status(std::string(form.Caption().View()) + " is shown; keys: " + std::string(KeyHelp));
  app.Run();
  form.Hide();
  return 0;
}

}  // namespace Designer
