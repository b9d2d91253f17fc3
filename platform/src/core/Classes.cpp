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

namespace {

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Room for one more, growing by half again, so that adding to a list stays linear overall and
// what follows the reservation cannot fail.
template <class List>
void MakeRoomForOne(List& list) {
  if (list.size() == list.capacity())
    list.reserve(list.capacity() + list.capacity() / 2 + 4);
}

}  // namespace

// FNV-1a over the folded name: each name is folded as it is hashed, with no copy of it.
std::size_t TComponent::TNameHash::operator()(std::string_view name) const noexcept {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(Folded(c));
    hash *= 1099511628211ull;
  }
  return static_cast<std::size_t>(hash);
}

bool TComponent::TNameEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  return SysUtils::SameText(a, b);
}

std::span<TComponent* const> TComponent::Components() const {
  if (FGaps != 0) {
    std::size_t kept = 0;
    for (TComponent* c : FComponents) {
      if (c == nullptr)
        continue;
      c->FIndexInOwner = kept;
      FComponents[kept++] = c;
    }
    FComponents.resize(kept);
    FGaps = 0;
  }
  return FComponents;
}

// The list never ends in a gap (RemoveComponent closes one there at once).
void TComponent::DestroyComponents() {
  while (!FComponents.empty()) delete FComponents.back();
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->FOwner == this)
    return;
  const std::string_view name = component->Name().View();
  if (!name.empty())
    ValidateRename(component, {}, name);
  // Room first, so that nothing has changed when memory runs out.
  MakeRoomForOne(FComponents);
  if (component->FWatching)
    MakeRoomForOne(FWatchers);
  if (!name.empty())
    FNamed.emplace(TNameKey(name), component);
  if (component->FOwner != nullptr)
    component->FOwner->RemoveComponent(component);
  component->FIndexInOwner = FComponents.size();
  FComponents.push_back(component);
  if (component->FWatching)
    FWatchers.push_back(component);
  component->FOwner = this;
  if ((FComponentState & csDesigning) != 0)
    component->SetDesigning(true);
  Notification(component, TOperation::opInsert);
  for (TComponent* watcher : FWatchers) watcher->Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component->FOwner != this)
    return;
  if (!component->Name().IsEmpty()) {
    const auto named = FNamed.find(component->Name().View());
    if (named != FNamed.end() && named->second == component)
      FNamed.erase(named);
  }
  FComponents[component->FIndexInOwner] = nullptr;
  ++FGaps;
  // The last leaves no gap: an owner frees what it owns from the last on.
  while (!FComponents.empty() && FComponents.back() == nullptr) {
    FComponents.pop_back();
    --FGaps;
  }
  if (component->FWatching)
    Unwatch(component);
  component->FOwner = nullptr;
  for (TComponent* watcher : FWatchers) watcher->Notification(component, TOperation::opRemove);
  Notification(component, TOperation::opRemove);
}

void TComponent::WatchFellowComponents() {
  if (FWatching)
    return;
  if (FOwner != nullptr)
    FOwner->FWatchers.push_back(this);
  FWatching = true;
}

void TComponent::Unwatch(TComponent* watcher) noexcept {
  std::erase(FWatchers, watcher);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty())
    return nullptr;
  const auto found = FNamed.find(name);
  return found != FNamed.end() ? found->second : nullptr;
}

void TComponent::SetName(const System::AnsiString& NewName) {
  if (FName == NewName)
    return;
  if (!NewName.IsEmpty() && !IsValidIdent(NewName)) {
    throw EComponentError("'" + std::string(NewName.View()) + "' is not a valid component name");
  }
  if (FOwner != nullptr) {
    FOwner->ValidateRename(this, FName, NewName);
    FOwner->Rename(this, NewName);
  }
  FName = NewName;
}

void TComponent::Rename(TComponent* component, std::string_view newName) {
  const std::string_view oldName = component->Name().View();
  // A change of case alone keeps the entry, which stands for every case.
  if (!oldName.empty() && SysUtils::SameText(oldName, newName))
    return;
  // The new entry first: when memory runs out, the component keeps its old name and entry.
  if (!newName.empty())
    FNamed.insert_or_assign(TNameKey(newName), component);
  if (!oldName.empty()) {
    const auto old = FNamed.find(oldName);
    if (old != FNamed.end() && old->second == component)
      FNamed.erase(old);
  }
}

void TComponent::ValidateRename(TComponent* component, std::string_view,
                                std::string_view newName) const {
  TComponent* other = FindComponent(newName);
  if (other != nullptr && other != component) {
    throw EComponentError("A component named " + std::string(newName) + " already exists");
  }
}

void TComponent::SetLoading(bool loading) {
  FComponentState = loading ? (FComponentState | csLoading) : (FComponentState & ~csLoading);
}

void TComponent::SetDesigning(bool designing) {
  FComponentState = designing ? (FComponentState | csDesigning) : (FComponentState & ~csDesigning);
  for (TComponent* c : Components()) c->SetDesigning(designing);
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
