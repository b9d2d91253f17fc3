#include "vcl/Classes.hpp"

#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <string>

#include "core/NameTable.hpp"
#include "vcl/SysUtils.hpp"

namespace Classes {

constinit const TypInfo::TClassInfo TPersistent::ClassInfo{"TPersistent", "Classes",
                                                           &TObject::ClassInfo, nullptr};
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

namespace {

// Room for one more, growing by half again, so that adding to a list stays linear overall and
// what follows the reservation cannot fail.
template <class List>
void MakeRoomForOne(List& list) {
  if (list.size() == list.capacity())
    list.reserve(list.capacity() + list.capacity() / 2 + 4);
}

}  // namespace

TComponent::TOwnedList::~TOwnedList() {
  if (!InPlace())
    System::FreeMem(FBlock);
}

void TComponent::TOwnedList::ReserveOne() {
  if (FSize < FCapacity)
    return;
  Reserve(FCapacity + FCapacity / 2 + 4);
}

void TComponent::TOwnedList::Reserve(std::size_t capacity) {
  if (capacity <= FCapacity)
    return;
  if (capacity > static_cast<std::size_t>(-1) / sizeof(TComponent*))
    throw System::EOutOfMemory();
  auto* block = static_cast<TComponent**>(System::GetMem(capacity * sizeof(TComponent*)));
  std::copy(Items(), Items() + FSize, block);
  if (!InPlace())
    System::FreeMem(FBlock);
  FBlock = block;
  FCapacity = capacity;
}

struct TComponent::TFellows {
  // Each named component by its place in the owner's list; its name is read from the
  // component itself, so that joining, finding and leaving copy no name and allocate nothing
  // but the index's growth.
  Platform::TNameTable Named;
  System::TList<TComponent*> Watchers;
};

namespace {

// An owner's index of names files its components by their places in its list, which it holds in
// 32 bits: the list has at most that many places, gaps left by components gone among them.
constexpr std::size_t MostPlaces = Platform::TNameTable::MostItems;

EComponentError TooManyComponents() {
  return EComponentError("a component owns at most " + std::to_string(MostPlaces) + " components");
}

}  // namespace

// From the platform's memory manager, as every part of a component is.
TComponent::TFellows& TComponent::Fellows() {
  if (FFellows == nullptr)
    FFellows = new (System::GetMem(sizeof(TFellows))) TFellows();
  return *FFellows;
}

constinit const TypInfo::TPropInfo TComponent::Published[] = {
    TypInfo::Property<&TComponent::FName, &TComponent::SetName>("Name", TypInfo::DefaultEmptyText),
    TypInfo::Property<&TComponent::FTag, &TComponent::SetTag>("Tag", TypInfo::DefaultOrdinal(0)),
};
constinit const TypInfo::TClassInfo TComponent::ClassInfo{
    "TComponent", "Classes", &TPersistent::ClassInfo, TypInfo::ConstructComponent<TComponent>,
    Published};
TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr)
    AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  FComponentState |= csDestroying;
  DestroyComponents();
  if (FOwner != nullptr)
    FOwner->RemoveComponent(this);
  if (FFellows != nullptr) {
    FFellows->~TFellows();
    System::FreeMem(FFellows);
  }
}

std::span<TComponent* const> TComponent::Components() const {
  if (FGaps != 0) {
    // Each its new place first, while the old places still hold them, so that the index of
    // names is told where each went.
    std::size_t kept = 0;
    for (TComponent* c : FComponents) {
      if (c != nullptr)
        c->FIndexInOwner = kept++;
    }
    if (FFellows != nullptr)
      FFellows->Named.Renumber(
          [&](std::size_t place) { return FComponents[place]->FIndexInOwner; });
    for (TComponent* c : FComponents) {
      if (c != nullptr)
        FComponents[c->FIndexInOwner] = c;
    }
    FComponents.ShrinkTo(kept);
    FGaps = 0;
  }
  return FComponents.View();
}

// The list never ends in a gap (RemoveComponent closes one there at once).
void TComponent::DestroyComponents() {
  // All of them go: none is found by name from here on, so that none has to be taken out of
  // the index one by one as it goes, each at a place in memory of its own.
  if (FFellows != nullptr)
    FFellows->Named.Clear();
  while (!FComponents.empty()) delete FComponents.back();
}

void TComponent::ReserveComponents(std::size_t count) {
  if (count == 0)
    return;
  if (count > MostPlaces - FComponents.size())
    throw TooManyComponents();
  FComponents.Reserve(FComponents.size() + count);
  Fellows().Named.Reserve(count);
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->FOwner == this)
    return;
  const std::string_view name = component->Name().View();
  if (!name.empty())
    ValidateRename(component, {}, name);
  // Room first, so that nothing has changed when memory runs out.
  if (FComponents.size() == MostPlaces)
    throw TooManyComponents();
  FComponents.ReserveOne();
  TFellows* fellows = !name.empty() || component->FWatching ? &Fellows() : FFellows;
  if (component->FWatching)
    MakeRoomForOne(fellows->Watchers);
  if (!name.empty())
    fellows->Named.ReserveOne();
  if (component->FOwner != nullptr)
    component->FOwner->RemoveComponent(component);
  component->FIndexInOwner = FComponents.size();
  FComponents.push_back(component);
  if (!name.empty())
    fellows->Named.Add(name, component->FIndexInOwner);
  if (component->FWatching)
    fellows->Watchers.push_back(component);
  component->FOwner = this;
  if ((FComponentState & csDesigning) != 0)
    component->SetDesigning(true);
  Notification(component, TOperation::opInsert);
  if (fellows != nullptr) {
    for (TComponent* watcher : fellows->Watchers)
      watcher->Notification(component, TOperation::opInsert);
  }
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component->FOwner != this)
    return;
  if (FFellows != nullptr && !component->Name().IsEmpty())
    FFellows->Named.Remove(component->Name().View(), component->FIndexInOwner);
  FComponents[component->FIndexInOwner] = nullptr;
  ++FGaps;
  // The last leaves no gap: an owner frees what it owns from the last on.
  while (!FComponents.empty() && FComponents.back() == nullptr) {
    FComponents.pop_back();
    --FGaps;
  }
  component->FOwner = nullptr;
  if (FFellows != nullptr) {
    if (component->FWatching)
      std::erase(FFellows->Watchers, component);
    for (TComponent* watcher : FFellows->Watchers)
      watcher->Notification(component, TOperation::opRemove);
  }
  Notification(component, TOperation::opRemove);
}

void TComponent::WatchFellowComponents() {
  if (FWatching)
    return;
  if (FOwner != nullptr)
    FOwner->Fellows().Watchers.push_back(this);
  FWatching = true;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty())
    return nullptr;
  if (FFellows == nullptr)
    return nullptr;
  const std::optional<std::size_t> place =
      FFellows->Named.Find(name, [this](std::size_t at) { return FComponents[at]->Name().View(); });
  return place ? FComponents[*place] : nullptr;
}

void TComponent::ExpectComponentNamed(std::string_view name) const noexcept {
  if (FFellows != nullptr)
    FFellows->Named.Prefetch(name);
}

void TComponent::SetName(const System::AnsiString& NewName) {
  if (FName == NewName)
    return;
  if (!NewName.IsEmpty() && !IsValidIdent(NewName)) {
    throw EComponentError(SysUtils::Quoted(NewName.View()) + " is not a valid component name");
  }
  (FOwner != nullptr ? FOwner : this)->ValidateRename(this, FName, NewName);
  if (FOwner != nullptr)
    FOwner->Rename(this, NewName);
  FName = NewName;
}

void TComponent::Rename(TComponent* component, std::string_view newName) {
  const std::string_view oldName = component->Name().View();
  // A change of case alone keeps the entry, which stands for every case.
  if (!oldName.empty() && SysUtils::SameText(oldName, newName))
    return;
  // Room first: when memory runs out, the component keeps its old name and entry. The entry
  // is filed under the new name before the component takes it, which SetName does next.
  if (!newName.empty())
    Fellows().Named.ReserveOne();
  if (!oldName.empty() && FFellows != nullptr)
    FFellows->Named.Remove(oldName, component->FIndexInOwner);
  if (!newName.empty())
    FFellows->Named.Add(newName, component->FIndexInOwner);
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
// included, so that a name always finds one component of a form. Each owner on the way up asks
// its index; the topmost owner also walks its tree, but not for a component being read from a
// form file: the reader keeps the names of the whole file itself, so reading stays linear.
void TComponent::ValidateRename(TComponent* component, std::string_view currentName,
                                std::string_view newName) const {
  if (newName.empty())
    return;
  const TComponent* fellow = FindComponent(newName);
  if (fellow != nullptr && fellow != component)
    throw EComponentError("A component named " + std::string(newName) + " already exists");
  if (FOwner != nullptr) {
    FOwner->ValidateRename(component, currentName, newName);
    return;
  }
  if (SysUtils::SameText(FName.View(), newName) && component != this) {
    throw EComponentError(std::string(newName) + " is already the name of the " +
                          std::string(ClassName()) + " that holds it");
  }
  if ((component->ComponentState() & csLoading) != 0)
    return;
  const TComponent* other = OwnedNamed(*this, newName);
  if (other != nullptr && other != component)
    throw EComponentError("A component named " + std::string(newName) + " already exists");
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
