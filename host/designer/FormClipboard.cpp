#include "FormClipboard.hpp"

#include <algorithm>
#include <memory>
#include <set>

#include "FormStore.hpp"
#include "vcl/Controls.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// Steps tried before a paste settles where the last one put it.
constexpr int MostSteps = 64;

std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// A component and every one it owns, as a paste names them.
void Gather(Classes::TComponent& component, std::vector<Classes::TComponent*>& into) {
  into.push_back(&component);
  for (Classes::TComponent* owned : component.Components()) {
    if (owned != nullptr && !owned->Name().IsEmpty())
      Gather(*owned, into);
  }
}

// The names the pasted components take: each keeps its own while the form has no component of
// that name, and takes the lowest free one of its class otherwise, never one the form or the
// paste holds already.
void Rename(Forms::TForm& form, const std::vector<Classes::TComponent*>& pasted) {
  std::set<std::string> held;  // names that a renamed component may not take, in upper case
  for (const Classes::TComponent* component : pasted) held.insert(Upper(component->Name().View()));
  const auto taken = [&](std::string_view name) {
    return held.count(Upper(name)) != 0 || FindByName(form, name) != nullptr;
  };
  for (Classes::TComponent* component : pasted) {
    if (FindByName(form, component->Name().View()) == nullptr)
      continue;
    std::string_view stem = component->ClassType().ClassName;
    if (stem.size() > 1 && (stem.front() == 'T' || stem.front() == 't'))
      stem.remove_prefix(1);
    std::string name;
    for (int number = 1; name.empty() || taken(name); ++number)
      name = std::string(stem) + std::to_string(number);
    component->SetName(System::AnsiString(name));
    held.insert(Upper(name));
  }
}

int Clamp(int value, int size, int room) {
  return std::max(0, std::min(value, room - size));
}

bool StandsAt(const Forms::TForm& form, Types::TPoint at) {
  return std::any_of(
      form.Controls().begin(), form.Controls().end(),
      [&](const Controls::TControl* c) { return c->Left() == at.X && c->Top() == at.Y; });
}

// Beside where the text places them: a grid step right and down, more while the first pasted
// control would stand where one of the form's already stands; all inside the form.
void Place(const Forms::TForm& form, const std::vector<Classes::TComponent*>& roots,
           Types::TSize grid) {
  std::vector<Controls::TControl*> controls;
  for (Classes::TComponent* root : roots) {
    if (auto* control = dynamic_cast<Controls::TControl*>(root))
      controls.push_back(control);
  }
  if (controls.empty())
    return;
  // A label has the size of its text once painted: it is kept on the form at that size.
  for (Controls::TControl* control : controls) control->PaintOn(Graphics::ScreenSurface());
  const auto placed = [&](const Controls::TControl& control, int step) {
    return Types::TPoint{
        Clamp(Types::SaturatingAdd(control.Left(), step * grid.cx), control.Width(), form.Width()),
        Clamp(Types::SaturatingAdd(control.Top(), step * grid.cy), control.Height(),
              form.Height())};
  };
  int step = 1;
  while (step < MostSteps && StandsAt(form, placed(*controls.front(), step))) ++step;
  for (Controls::TControl* control : controls) {
    const Types::TPoint at = placed(*control, step);
    control->SetBounds(at.X, at.Y, control->Width(), control->Height());
  }
}

}  // namespace

std::vector<Classes::TComponent*> ChosenComponents(const TDesignSession& session) {
  // In the form's order, whatever the order of choosing, so a paste stacks them as they were.
  std::vector<Classes::TComponent*> chosen;
  for (Classes::TComponent* component : session.Form().Components()) {
    if (session.Selection().Contains(component))
      chosen.push_back(component);
  }
  return chosen;
}

std::string ComponentsText(const std::vector<Classes::TComponent*>& components) {
  std::string text;
  for (const Classes::TComponent* component : components)
    text += Streaming::WriteComponentText(*component);
  return text;
}

std::vector<Classes::TComponent*> PasteComponents(TDesignSession& session, std::string_view text,
                                                  std::string_view source, Types::TSize step) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    throw EPasteRefused("nothing to paste: " + std::string(source) + " is empty");
  // Read apart from the form first: a text the reader refuses, or that holds what cannot stand
  // on a form, changes nothing.
  std::vector<std::unique_ptr<Classes::TComponent>> roots;
  try {
    for (Classes::TComponent* root : Streaming::ReadComponentsText(text, source))
      roots.emplace_back(root);
  } catch (const Classes::EReadError& error) {
    throw EPasteRefused(std::string("not pasted: ") + error.what());
  }
  std::vector<Classes::TComponent*> pasted;
  std::vector<Classes::TComponent*> tops;
  for (const auto& root : roots) {
    if (dynamic_cast<Forms::TForm*>(root.get()) != nullptr) {
      throw EPasteRefused("not pasted: " + std::string(root->Name().View()) +
                          " is a form, which cannot stand on a form; copy its components");
    }
    tops.push_back(root.get());
    Gather(*root, pasted);
  }
  Rename(session.Form(), pasted);
  Place(session.Form(), tops, step);
  std::vector<std::string> texts;
  for (const Classes::TComponent* top : tops) texts.push_back(Streaming::WriteComponentText(*top));
  roots.clear();
  return session.AddTexts(texts);
}

}  // namespace Designer
