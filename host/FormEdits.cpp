#include "FormEdits.hpp"

#include <algorithm>
#include <memory>

#include "vcl/Controls.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// The distance between the places tried for a new control, as a designer's grid.
constexpr int GridPx = 8;

// A component anywhere on the form, also inside a container, that bears `name`.
Classes::TComponent* NamedOnForm(const Classes::TComponent& owner, std::string_view name) {
  if (Classes::TComponent* direct = owner.FindComponent(name))
    return direct;
  for (const Classes::TComponent* c : owner.Components()) {
    if (Classes::TComponent* found = c->ComponentCount() == 0 ? nullptr : NamedOnForm(*c, name))
      return found;
  }
  return nullptr;
}

bool NameTaken(const Forms::TForm& form, std::string_view name) {
  return NamedOnForm(form, name) != nullptr || SysUtils::SameText(form.Name().View(), name);
}

bool Covers(const Controls::TWinControl& container, const Controls::TControl& control,
            const Types::TRect& place) {
  for (const Controls::TControl* other : container.Controls()) {
    if (other != &control && Types::Intersects(place, other->BoundsRect()))
      return true;
  }
  return false;
}

// Rows from the top, each from the left, a grid step apart: the first place on the form where
// `control` covers none of its other controls. On a form that has none left, the first row
// beneath them all, and the container grows to show it: a placed component is never under
// another.
void PlaceFreely(Controls::TWinControl& form, Controls::TControl& control) {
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

Controls::TWinControl& ContainerNamed(Forms::TForm& form, std::string_view name) {
  Classes::TComponent* found = NamedOnForm(form, name);
  if (found == nullptr && SysUtils::SameText(form.Name().View(), name))
    return form;
  if (found == nullptr)
    throw Classes::EComponentError("the form holds no component named " + SysUtils::Quoted(name));
  auto* container = dynamic_cast<Controls::TWinControl*>(found);
  if (container == nullptr || found->GetChildParent() != found) {
    throw Classes::EComponentError(std::string(found->Name().View()) + " (a " +
                                   std::string(found->ClassName()) + ") holds no controls");
  }
  return *container;
}

Classes::TComponent& AddComponent(Forms::TForm& form, const TypInfo::TClassInfo& info,
                                  const std::string& name, Controls::TWinControl* container) {
  if (info.Create == nullptr) {
    throw Classes::EComponentError("a " + std::string(info.ClassName) +
                                   " cannot be created by name");
  }
  const std::string chosen = name.empty() ? NextComponentName(form, info) : name;
  Controls::TWinControl& holder = container != nullptr ? *container : form;
  std::unique_ptr<Classes::TComponent> component(info.Create(&holder));
  component->SetName(System::AnsiString(chosen));  // refuses a name taken anywhere on the form
  component->SetParentComponent(&holder);
  // A control placed with a caption of nothing shows its name there, so that it is seen (a
  // label of no text has no size).
  if (const TypInfo::TPropInfo* caption = TypInfo::GetPropInfo(component->ClassType(), "Caption");
      caption != nullptr && caption->PropType->Kind == TypInfo::TTypeKind::String &&
      std::get<System::AnsiString>(caption->Get(*component)).IsEmpty()) {
    caption->Set(*component, System::AnsiString(chosen));
  }
  // A label has the size of its text only once it is painted; it is placed at that size.
  if (auto* control = dynamic_cast<Controls::TControl*>(component.get())) {
    control->PaintOn(Graphics::ScreenSurface());
    PlaceFreely(holder, *control);
  }
  return *component.release();
}

}  // namespace Designer
