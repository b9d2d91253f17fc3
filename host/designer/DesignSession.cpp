#include "DesignSession.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "FormEdits.hpp"
#include "FormStore.hpp"
#include "NewForm.hpp"
#include "vcl/Streaming.hpp"

namespace Designer {

namespace {

constexpr std::size_t NeverSaved = std::numeric_limits<std::size_t>::max();

// The component's place among the components of its owner, the form or the panel holding it.
std::size_t IndexOf(const Classes::TComponent& component) {
  const auto components = component.Owner()->Components();
  return static_cast<std::size_t>(std::find(components.begin(), components.end(), &component) -
                                  components.begin());
}

// The name of the panel holding `component`; empty when the form holds it.
std::string ContainerName(const Classes::TComponent& component) {
  const Classes::TComponent* owner = component.Owner();
  if (owner == nullptr || owner->Owner() == nullptr)
    return {};
  return std::string(owner->Name().View());
}

}  // namespace

TDesignSession::TDesignSession(std::unique_ptr<Forms::TForm> form, std::string path,
                               std::optional<std::string> onDisk)
    : FForm(std::move(form)), FPath(std::move(path)), FOnDisk(std::move(onDisk)) {
  FForm->SetDesigning(true);
}

TDesignSession::~TDesignSession() = default;

void TDesignSession::Select(Classes::TComponent* component) {
  FSelected = component == FForm.get() ? nullptr : component;
  Changed();
}

std::string TDesignSession::PropertyText(Classes::TComponent& component, std::string_view path) {
  const TypInfo::TPropertyPlace at = TypInfo::ResolvePropertyPath(component, path);
  return Streaming::PropertyValueText(*at.Prop, at.Prop->Get(*at.Holder));
}

void TDesignSession::SetProperty(Classes::TComponent& component, std::string_view path,
                                 std::string_view value) {
  const std::string before = PropertyText(component, path);
  const std::string name(component.Name().View());
  Streaming::ReadPropertyText(component, std::string(path) + " = " + std::string(value),
                              "the inspector");
  const std::string after = PropertyText(component, path);
  if (after == before)
    return;
  Record({{TDesignChange::TKind::Property, name, std::string(path), before, after, 0,
           std::string(component.Name().View())}});
}

Classes::TComponent& TDesignSession::Add(const TypInfo::TClassInfo& info,
                                         std::optional<Types::TPoint> at) {
  // A full form grows to hold what is placed; an undo takes both back.
  const std::string formName(FForm->Name().View());
  TDesignStep step;
  std::vector<std::pair<std::string, std::string>> sizes;
  for (const char* size : {"Width", "Height"}) sizes.emplace_back(size, PropertyText(*FForm, size));
  Controls::TWinControl* container = at ? ContainerAt(*at) : nullptr;
  Classes::TComponent& component = AddComponent(*FForm, info, {}, container);
  if (auto* control = dynamic_cast<Controls::TControl*>(&component); control && at) {
    const Types::TPoint origin = container != nullptr ? container->ClientOrigin() : Types::TPoint{};
    control->SetBounds(at->X - origin.X, at->Y - origin.Y, control->Width(), control->Height());
  }
  for (const auto& [size, before] : sizes) {
    const std::string after = PropertyText(*FForm, size);
    if (after != before)
      step.push_back({TDesignChange::TKind::Property, formName, size, before, after, 0, formName});
  }
  const std::string name(component.Name().View());
  step.push_back({TDesignChange::TKind::Add,
                  name,
                  ContainerName(component),
                  {},
                  Streaming::WriteComponentText(component),
                  IndexOf(component),
                  name});
  Record(std::move(step));
  FSelected = &component;
  Changed();
  return component;
}

void TDesignSession::Remove(Classes::TComponent& component) {
  if (&component == FForm.get())
    return;
  const std::string name(component.Name().View());
  // A panel goes with everything it holds, and its text brings them all back.
  TDesignChange change{TDesignChange::TKind::Remove,
                       name,
                       ContainerName(component),
                       Streaming::WriteComponentText(component),
                       {},
                       IndexOf(component),
                       name};
  for (Classes::TComponent* c = FSelected; c != nullptr; c = c->Owner()) {
    if (c == &component)
      FSelected = nullptr;
  }
  delete &component;
  Record({std::move(change)});
}

void TDesignSession::Move(Controls::TControl& control, Types::TPoint from, Types::TPoint to) {
  if (from == to)
    return;
  const std::string name(control.Name().View());
  TDesignStep step;
  const std::pair<const char*, std::pair<int, int>> axes[] = {{"Left", {from.X, to.X}},
                                                              {"Top", {from.Y, to.Y}}};
  for (const auto& [property, values] : axes) {
    if (values.first == values.second)
      continue;
    const TypInfo::TPropInfo* prop = TypInfo::GetPropInfo(control.ClassType(), property);
    prop->Set(control, std::int64_t{values.second});
    step.push_back({TDesignChange::TKind::Property, name, property, std::to_string(values.first),
                    std::to_string(values.second), 0, name});
  }
  Record(std::move(step));
}

void TDesignSession::Record(TDesignStep step) {
  if (step.empty())
    return;
  if (FSavedAt > FDone.size())
    FSavedAt = NeverSaved;  // the saved state was undone and is gone with what follows
  FDone.push_back(std::move(step));
  FUndone.clear();
  Changed();
}

void TDesignSession::Undo() {
  Replay(FDone, FUndone, false);
}

void TDesignSession::Redo() {
  Replay(FUndone, FDone, true);
}

// Takes the last step of `from`, undoes it or does it again, and keeps it on `to`.
void TDesignSession::Replay(std::vector<TDesignStep>& from, std::vector<TDesignStep>& to,
                            bool forward) {
  if (from.empty())
    return;
  TDesignStep step = std::move(from.back());
  from.pop_back();
  if (forward) {
    for (const TDesignChange& change : step) Apply(change, true);
  } else {
    for (auto it = step.rbegin(); it != step.rend(); ++it) Apply(*it, false);
  }
  to.push_back(std::move(step));
  Changed();
}

Classes::TComponent& TDesignSession::Named(std::string_view name) const {
  Classes::TComponent* found = FindByName(*FForm, name);
  if (found == nullptr)
    throw Classes::EComponentError("no component named " + std::string(name));
  return *found;
}

void TDesignSession::Apply(const TDesignChange& change, bool forward) {
  switch (change.Kind) {
    case TDesignChange::TKind::Property: {
      Classes::TComponent& component = Named(forward ? change.Component : change.ComponentAfter);
      Streaming::ReadPropertyText(
          component, change.Property + " = " + (forward ? change.After : change.Before),
          "the designer's history");
      FSelected = &component == FForm.get() ? nullptr : &component;
      return;
    }
    case TDesignChange::TKind::Replace:
      ReplaceForm(forward ? change.After : change.Before);
      return;
    case TDesignChange::TKind::Add:
    case TDesignChange::TKind::Remove:
      if (forward == (change.Kind == TDesignChange::TKind::Add)) {
        FSelected =
            &Recreate(forward ? change.After : change.Before, change.Index, change.Property);
      } else {
        Classes::TComponent& component = Named(change.Component);
        if (FSelected == &component)
          FSelected = nullptr;
        delete &component;
      }
      return;
  }
}

// A component read back from its form file text, in the form or the panel that held it, at its
// old place among that one's components and on top of the controls before it, as it was.
Classes::TComponent& TDesignSession::Recreate(const std::string& text, std::size_t index,
                                              const std::string& container) {
  Classes::TComponent& owner = container.empty() ? *FForm : Named(container);
  Classes::TComponent* created =
      Streaming::ReadComponentText(text, "the designer's history", &owner);
  created->SetParentComponent(&owner);
  const std::vector<Classes::TComponent*> components(owner.Components().begin(),
                                                     owner.Components().end());
  for (std::size_t i = index; i < components.size(); ++i) {
    Classes::TComponent* later = components[i];
    if (later == created)
      continue;
    owner.RemoveComponent(later);
    owner.InsertComponent(later);
    if (auto* control = dynamic_cast<Controls::TControl*>(later);
        control != nullptr && control->Parent() == &owner) {
      auto* parent = control->Parent();
      control->SetParent(nullptr);
      control->SetParent(parent);
    }
  }
  return *created;
}

// The deepest panel of the form under `at` (in the form's pixels); null for the form itself.
Controls::TWinControl* TDesignSession::ContainerAt(Types::TPoint at) const {
  Controls::TWinControl* container = nullptr;
  Controls::TWinControl* on = FForm.get();
  Types::TPoint inside = at;
  for (;;) {
    Controls::TControl* hit = on->ControlAtPos(inside);
    auto* holder = dynamic_cast<Controls::TWinControl*>(hit);
    if (holder == nullptr || hit->GetChildParent() != hit || hit->Name().IsEmpty())
      return container;
    inside = {inside.X - holder->Left(), inside.Y - holder->Top()};
    container = on = holder;
  }
}

// Only over the text the form was read from or last saved as, or merged with what another
// writer saved since: both writers' changes are kept.
void TDesignSession::Save(const TMergeChoices& choices, Streaming::TLockWait wait) {
  SaveOverLoaded(FPath, *FForm, FOnDisk, choices, wait);
  if (FormText(*FForm) != *FOnDisk)
    RecordReplace(*FOnDisk);
  FSavedAt = FDone.size();
  RemoveRecovery();
  Changed();
}

void TDesignSession::Overwrite(Streaming::TLockWait wait) {
  SaveOverAll(FPath, *FForm, FOnDisk, wait);
  FSavedAt = FDone.size();
  RemoveRecovery();
  Changed();
}

void TDesignSession::SaveAs(const std::string& path) {
  SaveNewForm(path, *FForm);
  RemoveRecovery();
  FPath = path;
  FOnDisk = FormText(*FForm);
  FSavedAt = FDone.size();
  Changed();
}

void TDesignSession::Reload() {
  std::string text = Streaming::ReadComponentFileText(FPath);
  const std::string normal = FormText(*ReadFormToEdit(text, FPath));
  if (normal != FormText(*FForm))
    RecordReplace(normal);
  FOnDisk = std::move(text);
  FSavedAt = FDone.size();
  Changed();
}

void TDesignSession::Restore(const std::string& text) {
  const std::string normal = FormText(*ReadFormToEdit(text, RecoveryPath()));
  if (normal != FormText(*FForm))
    RecordReplace(normal);
}

void TDesignSession::RecordReplace(const std::string& text) {
  std::string before = FormText(*FForm);
  ReplaceForm(text);
  Record({{TDesignChange::TKind::Replace, {}, {}, std::move(before), text, 0, {}}});
}

// The form's own properties and components become those of `text`, in the form that is shown,
// so that whoever shows it goes on showing it.
void TDesignSession::ReplaceForm(const std::string& text) {
  std::unique_ptr<Forms::TForm> fresh = ReadFormToEdit(text, FPath);
  FSelected = nullptr;
  const std::vector<Classes::TComponent*> old(FForm->Components().begin(),
                                              FForm->Components().end());
  for (Classes::TComponent* component : old) {
    if (!component->Name().IsEmpty())
      delete component;
  }
  const TypInfo::TClassInfo& info = FForm->ClassType();
  for (const TypInfo::TPropInfo* prop : TypInfo::GetPropList(info)) {
    if (prop->PropType->Kind == TypInfo::TTypeKind::Class) {
      const auto* from = std::get<System::TObject*>(prop->Get(*fresh));
      auto* to = std::get<System::TObject*>(prop->Get(*FForm));
      if (from == nullptr || to == nullptr)
        continue;
      for (const TypInfo::TPropInfo* inner : TypInfo::GetPropList(from->ClassType())) {
        if (inner->Set != nullptr && inner->PropType->Kind != TypInfo::TTypeKind::Class)
          inner->Set(*to, inner->Get(*from));
      }
    } else if (prop->Set != nullptr && prop->Name != "Name") {
      prop->Set(*FForm, prop->Get(*fresh));
    }
  }
  if (fresh->Name() != FForm->Name())
    FForm->SetName(fresh->Name());
  for (const Classes::TComponent* child : fresh->Components()) {
    if (child->Name().IsEmpty())
      continue;
    Classes::TComponent* created = Streaming::ReadComponentText(
        Streaming::WriteComponentText(*child), "the form on disk", FForm.get());
    created->SetParentComponent(FForm.get());
  }
  PaintOffScreen(*FForm);
}

std::string TDesignSession::WriteRecovery() noexcept {
  if (!Modified()) {
    RemoveRecovery();
    return {};
  }
  const std::string recovery = RecoveryPath();
  const std::string temporary = recovery + ".new";
  try {
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << FormText(*FForm);
      out.close();
      if (!out)
        return "the recovery file " + recovery + " cannot be written";
    }
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status form = fs::status(FPath, error);
    if (!error && fs::exists(form))
      fs::permissions(temporary, form.permissions(), error);
    fs::rename(temporary, recovery, error);
    if (error) {
      fs::remove(temporary, error);
      return "the recovery file " + recovery + " cannot be written";
    }
  } catch (const std::exception& failure) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return "the recovery file " + recovery + " cannot be written: " + failure.what();
  }
  return {};
}

void TDesignSession::RemoveRecovery() noexcept {
  std::error_code ignored;
  std::filesystem::remove(RecoveryPath(), ignored);
}

std::optional<std::string> TDesignSession::LeftRecovery() const {
  std::ifstream in(RecoveryPath(), std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A change may resize a control (a label takes the size of its new text when it paints): each
// takes its size now, so that whatever shows the change (the selection frame, the inspector)
// shows the size the change gave.
void TDesignSession::Changed() {
  FForm->ForEachControl(
      [](Controls::TControl& control) { control.PaintOn(Graphics::ScreenSurface()); });
  if (FOnChange)
    FOnChange();
}

std::unique_ptr<TDesignSession> OpenDesignSession(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
    return std::make_unique<TDesignSession>(NewForm(), path);
  std::string text = Streaming::ReadComponentFileText(path);
  std::unique_ptr<Forms::TForm> form = ReadFormToEdit(text, path);
  return std::make_unique<TDesignSession>(std::move(form), path, std::move(text));
}

}  // namespace Designer
