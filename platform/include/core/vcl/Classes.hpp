#pragma once
#if !defined(VCL30_LAYER_CORE)
#error "vcl/Classes.hpp is of the platform's core layer, which this code does not link"
#endif

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/System.hpp"
#include "vcl/TypInfo.hpp"

namespace Classes {

// A handler bound to the object it belongs to, as the platform's events are: the object and
// one of its methods that takes the sender.
struct TNotifyEvent {
  System::TObject* Data = nullptr;
  void (System::TObject::*Code)(System::TObject* Sender) = nullptr;

  TNotifyEvent() = default;
  template <class C>
  TNotifyEvent(C* data, void (C::*code)(System::TObject* Sender))
      : Data(data), Code(static_cast<void (System::TObject::*)(System::TObject*)>(code)) {}

  explicit operator bool() const { return Code != nullptr; }
  void operator()(System::TObject* Sender) const { (Data->*Code)(Sender); }
  friend bool operator==(const TNotifyEvent&, const TNotifyEvent&) = default;
};

class EComponentError : public System::Exception {
  using Exception::Exception;
};

class EClassNotFound : public System::Exception {
  using Exception::Exception;
};

class TPersistent : public System::TObject {
  VCL_CLASS_INFO

  // Copies the state of `source` into this object; EConvertError when the classes do not fit.
  virtual void Assign(const TPersistent* source);

 protected:
  virtual void AssignTo(TPersistent* dest) const;
};

enum class TOperation : std::uint8_t { opInsert, opRemove };

enum TComponentStateFlag : std::uint8_t {
  csLoading = 1 << 0,
  csDesigning = 1 << 1,
  csDestroying = 1 << 2,
};

// A component belongs to its owner, which frees it with itself; a component freed first
// leaves its owner. An owner finds what it owns by name through an index, and a component
// joins or leaves its owner in constant time, so that a form of any size loads in linear time.
class TComponent : public TPersistent {
  VCL_CLASS_INFO

  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  // In the order they joined. A component that left leaves a gap that the next call closes.
  std::span<TComponent* const> Components() const;
  int ComponentCount() const { return static_cast<int>(FComponents.size() - FGaps); }
  // The component of that name, the case of ASCII letters aside; null for none or an empty name.
  TComponent* FindComponent(std::string_view name) const;

  const System::AnsiString& Name() const { return FName; }
  // A name is an identifier, unique (whatever its case) among every component that the topmost
  // owner holds, down through owners of owners, and that owner's own name; EComponentError for
  // any other.
  virtual void SetName(const System::AnsiString& NewName);
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  std::uint8_t ComponentState() const { return FComponentState; }
  void SetLoading(bool loading);
  // A component being designed, and every component it owns, now and later: the designer puts
  // the forms it edits in this state.
  void SetDesigning(bool designing);

  // Room for `count` more components to join, named, in one growth of the list and the index
  // of names: a reader that knows how many a form holds asks for them at once, so that neither
  // is copied again as it fills. EOutOfMemory leaves this component as it was, and so does
  // EComponentError for more than its index can file (a little over three billion).
  void ReserveComponents(std::size_t count);
  // A component of this name is about to join or to be asked for: its place in the index of
  // names is fetched into the processor's cache meanwhile, so that a reader that names each
  // component after making it finds that place at hand. Changes nothing.
  void ExpectComponentNamed(std::string_view name) const noexcept;

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Frees every component this one owns, the last first, as each leaves the list when it goes;
  // from the start none of them is found by name.
  void DestroyComponents();

  // Where a component stands inside another besides its owner, as a control on a container.
  // Form reading calls this for each component with the component whose block it is written
  // inside, after GetChildParent; a component with no such place ignores it.
  virtual void SetParentComponent(TComponent* Value);
  // The component that the components written inside this one stand in; itself by default.
  virtual TComponent* GetChildParent();

  // Called once the whole form holding this component has been read.
  virtual void Loaded();

  // Tells this component that `component` has joined or is leaving it, or, where this
  // component has asked for it, its owner.
  virtual void Notification(TComponent* component, TOperation operation);

 protected:
  // Asks to be told (Notification) of every component that joins or leaves this one's owner; a
  // component that minds its fellows asks, the others are not told, so joining stays cheap.
  void WatchFellowComponents();

  // Refuses a name that `component`, which this one owns or is, cannot take: passed up to the
  // topmost owner, which knows every name below it.
  virtual void ValidateRename(TComponent* component, std::string_view currentName,
                              std::string_view newName) const;

 private:
  static const TypInfo::TPropInfo Published[];

  // What an owner keeps of its components beside their list: the index of their names and the
  // list of those that watch their fellows. Made when the first named or watching component
  // joins, so that a component owning none, or only unnamed parts, carries no empty table.
  struct TFellows;
  TFellows& Fellows();
  // Files `component` in this owner's index under its new name.
  void Rename(TComponent* component, std::string_view newName);

  // What a component owns, in joining order. The first has its place in the component itself:
  // most components that own anything own one part (a label its timer), and a form holds many.
  class TOwnedList {
   public:
    TOwnedList() noexcept = default;
    TOwnedList(const TOwnedList&) = delete;
    TOwnedList& operator=(const TOwnedList&) = delete;
    ~TOwnedList();

    std::size_t size() const noexcept { return FSize; }
    bool empty() const noexcept { return FSize == 0; }
    TComponent** begin() noexcept { return Items(); }
    TComponent** end() noexcept { return Items() + FSize; }
    TComponent*& operator[](std::size_t at) noexcept { return Items()[at]; }
    TComponent* back() noexcept { return Items()[FSize - 1]; }
    std::span<TComponent* const> View() noexcept { return {Items(), FSize}; }
    // Room for one more, growing by half again, so that adding stays linear overall and the
    // push that follows cannot fail; EOutOfMemory leaves the list as it was.
    void ReserveOne();
    // Room for `count` in all; a list that has it already stays as it is.
    void Reserve(std::size_t count);
    void push_back(TComponent* component) noexcept { Items()[FSize++] = component; }
    void pop_back() noexcept { --FSize; }
    void ShrinkTo(std::size_t size) noexcept { FSize = size; }

   private:
    bool InPlace() const noexcept { return FCapacity <= 1; }
    TComponent** Items() noexcept { return InPlace() ? &FFirst : FBlock; }

    std::size_t FSize = 0;
    std::size_t FCapacity = 1;
    union {
      TComponent* FFirst = nullptr;  // while the capacity is one
      TComponent** FBlock;           // from the memory manager, once it is more
    };
  };

  TComponent* FOwner = nullptr;
  std::size_t FIndexInOwner = 0;   // where this component stands in its owner's list
  mutable TOwnedList FComponents;  // null where a component left
  mutable std::size_t FGaps = 0;
  TFellows* FFellows = nullptr;
  bool FWatching = false;
  System::AnsiString FName;
  int FTag = 0;
  std::uint8_t FComponentState = 0;
};

bool IsValidIdent(std::string_view name);

using TComponentClass = const TypInfo::TClassInfo*;

// The class registry, by which form files and the designer find a class by its name; names
// compare as identifiers do, so two classes cannot differ only in case.
void RegisterClass(const TypInfo::TClassInfo& info);
void UnRegisterClass(const TypInfo::TClassInfo& info);
const TypInfo::TClassInfo* GetClass(std::string_view className);
const TypInfo::TClassInfo& FindClass(std::string_view className);  // EClassNotFound
// Every registered class, in the order of registration.
std::span<const TypInfo::TClassInfo* const> RegisteredClasses();

// The component palette that the designer shows, filled by RegisterComponents.
struct TPalettePage {
  System::AnsiString Name;
  System::TList<TComponentClass> Classes;
};

// Registers each class and places it on the page; `highIndex` is the index of the last class.
void RegisterComponents(const System::AnsiString& Page, const TComponentClass* ComponentClasses,
                        int highIndex);
const System::TList<TPalettePage>& PalettePages();
// Takes a class off the palette and out of the registry.
void UnRegisterComponent(const TypInfo::TClassInfo& info);
// Takes every class that a library holds off the palette and out of the registry, so that
// nothing points into the library once it is gone. `Module` is a System::HMODULE.
void UnRegisterModuleClasses(const void* Module);

// A form file that cannot be read; the message is `file:line:column: what was expected`, or
// `file: why` for a file that cannot be read at all (line 0).
class EReadError : public System::Exception {
 public:
  EReadError(std::string_view fileName, int line, int column, std::string reason)
      : Exception(std::string(fileName) +
                  (line > 0 ? ":" + std::to_string(line) + ":" + std::to_string(column) : "") +
                  ": " + reason),
        FLine(line),
        FColumn(column),
        FReason(std::move(reason)) {}
  int Line() const { return FLine; }
  int Column() const { return FColumn; }
  const std::string& Reason() const { return FReason; }

 private:
  int FLine;
  int FColumn;
  std::string FReason;
};

// A component that cannot be written, or a file that cannot be saved.
class EWriteError : public System::Exception {
  using Exception::Exception;
};

}  // namespace Classes
