#include "FormEdits.hpp"

#include <memory>

#include "vcl/Controls.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// The distance between the places tried for a new control, as a designer's grid.
constexpr int GridPx = 8;

bool NameTaken(const Forms::TForm& form, std::string_view name) {
  return form.FindComponent(name) != nullptr || SysUtils::SameText(form.Name().View(), name);
}

// Rows from the top, each from the left, a grid step apart: the first place where `control`
// covers none of the form's other controls, or the form's top left when the form is full.
void PlaceFreely(Forms::TForm& form, Controls::TControl& control) {
  const int width = control.Width();
  const int height = control.Height();
  for (int top = GridPx; top + height <= form.Height(); top += GridPx) {
    for (int left = GridPx; left + width <= form.Width(); left += GridPx) {
      const Types::TRect place{left, top, left + width, top + height};
      bool free = true;
      for (const Controls::TControl* other : form.Controls()) {
        if (other != &control && Types::Intersects(place, other->BoundsRect())) {
          free = false;
          break;
        }
      }
      if (free) {
        control.SetBounds(left, top, width, height);
        return;
      }
    }
  }
  control.SetBounds(GridPx, GridPx, width, height);
}

}  // namespace

std::string NextComponentName(const Forms::TForm& form, const TypInfo::TClassInfo& info) {
  std::string_view stem = info.ClassName;
  if (stem.size() > 1 && (stem.front() == 'T' || stem.front() == 't'))
    stem.remove_prefix(1);
  for (int number = 1;; ++number) {
    std::string name = std::string(stem) + std::to_string(number);
    if (!NameTaken(form, name))
      return name;
  }
}

Classes::TComponent& AddComponent(Forms::TForm& form, const TypInfo::TClassInfo& info,
                                  const std::string& name) {
  if (info.Create == nullptr) {
    throw Classes::EComponentError("a " + std::string(info.ClassName) +
                                   " cannot be created by name");
  }
  const std::string chosen = name.empty() ? NextComponentName(form, info) : name;
  std::unique_ptr<Classes::TComponent> component(info.Create(&form));
  component->SetName(System::AnsiString(chosen));  // refuses a name taken anywhere on the form
  component->SetParentComponent(&form);
  // A label has the size of its text only once it is painted; it is placed at that size.
  if (auto* control = dynamic_cast<Controls::TControl*>(component.get())) {
    control->PaintOn(Graphics::ScreenSurface());
    PlaceFreely(form, *control);
  }
  return *component.release();
}

}  // namespace Designer
