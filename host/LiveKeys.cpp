#include "LiveKeys.hpp"

#include <array>
#include <exception>
#include <string>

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

}  // namespace

void HandleLiveKey(char key, Forms::TForm& form, const TSaveForm& save,
                   const std::function<void(std::string_view)>& status) {
  if (key == 'q' || key == '\x1b') {
    Forms::Application().Terminate();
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
}

}  // namespace Designer
