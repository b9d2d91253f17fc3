#include "vcl/Classes.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "vcl/SysUtils.hpp"

namespace Classes {

const TypInfo::TClassInfo TPersistent::ClassInfo{"TPersistent", "Classes", &TObject::ClassInfo,
                                                 nullptr};
void TPersistent::Assign(const TPersistent* source) {
  if (source != nullptr) {
    source->AssignTo(this);
    return;
  }
  AssignTo(this);  // nothing to copy from: the same report as a class that does not fit
}

void TPersistent::AssignTo(TPersistent* dest) const {
  const std::string from = this == dest ? "nil" : std::string(ClassName());
  throw System::EConvertError("Cannot assign a " + from + " to a " +
                              std::string(dest->ClassName()));
}

const TypInfo::TPropInfo TComponent::Published[] = {
    TypInfo::Property<&TComponent::FName, &TComponent::SetName>("Name", TypInfo::DefaultEmptyText),
    TypInfo::Property<&TComponent::FTag, &TComponent::SetTag>("Tag", TypInfo::DefaultOrdinal(0)),
};
const TypInfo::TClassInfo TComponent::ClassInfo{"TComponent", "Classes", &TPersistent::ClassInfo,
                                                TypInfo::ConstructComponent<TComponent>, Published};
TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr)
    AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  FComponentState |= csDestroying;
  DestroyComponents();
  if (FOwner != nullptr)
    FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) delete FComponents.back();
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->FOwner != nullptr)
    component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
  if ((FComponentState & csDesigning) != 0)
    component->SetDesigning(true);
  for (TComponent* c : FComponents) c->Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  auto found = std::find(FComponents.begin(), FComponents.end(), component);
  if (found == FComponents.end())
    return;
  FComponents.erase(found);
  component->FOwner = nullptr;
  for (TComponent* c : FComponents) c->Notification(component, TOperation::opRemove);
  Notification(component, TOperation::opRemove);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty())
    return nullptr;
  for (TComponent* c : FComponents) {
    if (SysUtils::SameText(c->Name().View(), name))
      return c;
  }
  return nullptr;
}

void TComponent::SetName(const System::AnsiString& NewName) {
  if (FName == NewName)
    return;
  if (!NewName.IsEmpty() && !IsValidIdent(NewName)) {
    throw EComponentError("'" + std::string(NewName.View()) + "' is not a valid component name");
  }
  (FOwner != nullptr ? FOwner : this)->ValidateRename(this, FName, NewName);
  FName = NewName;
}

namespace {

// A component owned, directly or further down, by `owner` and named `name`.
const TComponent* OwnedNamed(const TComponent& owner, std::string_view name) {
  if (const TComponent* direct = owner.FindComponent(name))
    return direct;
  for (const TComponent* c : owner.Components()) {
    if (c->ComponentCount() == 0)
      continue;
    if (const TComponent* found = OwnedNamed(*c, name))
      return found;
  }
  return nullptr;
}

}  // namespace

// A name is unique in the whole tree that the topmost owner holds, that owner's own name
// included, so that a name always finds one component of a form: the topmost owner decides.
void TComponent::ValidateRename(TComponent* component, std::string_view currentName,
                                std::string_view newName) const {
  if (FOwner != nullptr) {
    FOwner->ValidateRename(component, currentName, newName);
    return;
  }
  if (newName.empty())
    return;
  if (SysUtils::SameText(FName.View(), newName) && component != this) {
    throw EComponentError(std::string(newName) + " is already the name of the " +
                          std::string(ClassName()) + " that holds it");
  }
  const TComponent* other = OwnedNamed(*this, newName);
  if (other != nullptr && other != component) {
    throw EComponentError("A component named " + std::string(newName) + " already exists");
  }
}

void TComponent::SetLoading(bool loading) {
  FComponentState = loading ? (FComponentState | csLoading) : (FComponentState & ~csLoading);
}

void TComponent::SetDesigning(bool designing) {
  FComponentState = designing ? (FComponentState | csDesigning) : (FComponentState & ~csDesigning);
  for (TComponent* c : FComponents) c->SetDesigning(designing);
}

void TComponent::SetParentComponent(TComponent*) {}

TComponent* TComponent::GetChildParent() {
  return this;
}

void TComponent::Loaded() {
  SetLoading(false);
}

void TComponent::Notification(TComponent*, TOperation) {}

bool IsValidIdent(std::string_view name) {
  auto alpha = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  auto alnum = [&](char c) { return alpha(c) || std::isdigit(static_cast<unsigned char>(c)); };
  return !name.empty() && alpha(name.front()) && std::all_of(name.begin(), name.end(), alnum);
}

}  // namespace Classes
