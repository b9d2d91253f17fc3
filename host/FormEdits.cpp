#include "FormEdits.hpp"

#include <algorithm>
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

bool Covers(const Forms::TForm& form, const Controls::TControl& control,
            const Types::TRect& place) {
  for (const Controls::TControl* other : form.Controls()) {
    if (other != &control && Types::Intersects(place, other->BoundsRect()))
      return true;
  }
  return false;
}

// Rows from the top, each from the left, a grid step apart: the first place on the form where
// `control` covers none of its other controls. On a form that has none left, the first row
// beneath them all, and the form grows to show it: a placed component is never under another.
void PlaceFreely(Forms::TForm& form, Controls::TControl& control) {
  const int width = control.Width();
  const int height = control.Height();
  for (int top = GridPx; top <= form.Height() - height; top += GridPx) {
    for (int left = GridPx; left <= form.Width() - width; left += GridPx) {
      const Types::TRect place{left, top, left + width, top + height};
      if (!Covers(form, control, place)) {
        control.SetBounds(left, top, width, height);
        return;
      }
    }
  }
  int bottom = GridPx;
  for (const Controls::TControl* other : form.Controls()) {
    if (other != &control)
      bottom = std::max(bottom, other->BoundsRect().Bottom);
  }
  const int top = Types::SaturatingAdd(bottom, GridPx - 1) / GridPx * GridPx;
  control.SetBounds(GridPx, top, width, height);
  const int needed = Types::SaturatingAdd(Types::SaturatingAdd(top, height), GridPx);
  if (form.Height() < needed)
    form.SetHeight(needed);
  if (form.Width() < Types::SaturatingAdd(width, 2 * GridPx))
    form.SetWidth(Types::SaturatingAdd(width, 2 * GridPx));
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
