#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Forms.hpp"
#include "vcl/Streaming.hpp"

namespace Designer {

// One change of the designed form, kept as what it was before and after, so that it can be
// undone and done again: a property's value as a form file spells it, or a whole component as
// its form file text, with its place among the form's components.
struct TDesignChange {
  enum class TKind : std::uint8_t { Property, Add, Remove };
  TKind Kind;
  std::string Component;  // its name; for a change of Name, the name before
  std::string Property;   // the property's path: Caption, Font.Color
  std::string Before;
  std::string After;
  std::size_t Index = 0;       // Add and Remove: the component's place among the form's components
  std::string ComponentAfter;  // its name after the change
};
// What one action of the user changed, undone and done again as one.
using TDesignStep = std::vector<TDesignChange>;

// A form being designed: the form, the file it is saved to, the component chosen, and every
// change made to it, which can be undone and done again. Every change goes through the
// properties' write sides, so the form shows it at once. Whoever shows the form hears of each
// change.
class TDesignSession {
 public:
  // `onDisk` is the file's text as the form was read from it; nothing for a form that its file
  // does not hold yet. A save never takes the place of another writer's text.
  TDesignSession(std::unique_ptr<Forms::TForm> form, std::string path,
                 std::optional<std::string> onDisk = std::nullopt);
  ~TDesignSession();

  Forms::TForm& Form() const { return *FForm; }
  const std::string& Path() const { return FPath; }

  // The component chosen; the form itself when nothing on it is.
  Classes::TComponent& Selected() const { return FSelected != nullptr ? *FSelected : *FForm; }
  void Select(Classes::TComponent* component);

  // Sets a property (a path such as Font.Color) of `component` to a value spelled as a form
  // file spells it. EReadError or EComponentError say what is wrong with the value; the
  // property keeps its value then.
  void SetProperty(Classes::TComponent& component, std::string_view path, std::string_view value);
  // The value of a property, as a form file spells it.
  static std::string PropertyText(Classes::TComponent& component, std::string_view path);
  // A new component of `info`, under the next free name of its class, at `at` (in the form's
  // pixels) or else at the first free place; it is chosen.
  Classes::TComponent& Add(const TypInfo::TClassInfo& info, std::optional<Types::TPoint> at);
  void Remove(Classes::TComponent& component);
  // A control moved to `to`, from where it was before the move began; the move itself was done
  // through the properties already (a drag), or is done now.
  void Move(Controls::TControl& control, Types::TPoint from, Types::TPoint to);

  bool CanUndo() const { return !FDone.empty(); }
  bool CanRedo() const { return !FUndone.empty(); }
  void Undo();
  void Redo();
  // Whether the form differs from the file: changed since it was loaded or last saved.
  bool Modified() const { return FSavedAt != FDone.size(); }
  // Streaming::EFileBusy at once, with TLockWait::Try, while another program's save holds the
  // form's lock.
  void Save(Streaming::TLockWait wait = Streaming::TLockWait::Wait);

  using TChanged = std::function<void()>;
  void SetOnChange(TChanged handler) { FOnChange = std::move(handler); }

 private:
  void Record(TDesignStep step);
  void Replay(std::vector<TDesignStep>& from, std::vector<TDesignStep>& to, bool forward);
  void Apply(const TDesignChange& change, bool forward);
  Classes::TComponent& Recreate(const std::string& text, std::size_t index);
  Classes::TComponent& Named(std::string_view name) const;
  void Changed();

  std::unique_ptr<Forms::TForm> FForm;
  std::string FPath;
  std::optional<std::string> FOnDisk;  // what the file holds, as far as this session knows
  Classes::TComponent* FSelected = nullptr;
  std::vector<TDesignStep> FDone;
  std::vector<TDesignStep> FUndone;
  std::size_t FSavedAt = 0;  // how many steps were done when the file was written; -1: none
  TChanged FOnChange;
};

// A session that designs the form file at `path`: the form the file holds, or a new form when
// there is no file there yet, which its first save makes.
std::unique_ptr<TDesignSession> OpenDesignSession(const std::string& path);

}  // namespace Designer
