#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FormMerge.hpp"
#include "Selection.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Streaming.hpp"

namespace Designer {

// One change of the designed form, kept as what it was before and after, so that it can be
// undone and done again: a property's value as a form file spells it, or a whole component as
// its form file text, with its place among the form's components.
struct TDesignChange {
  // Replace: the whole form, Before and After its form file texts (a reload, a restore, a merge).
  enum class TKind : std::uint8_t { Property, Add, Remove, Replace };
  TKind Kind;
  std::string Component;  // its name; for a change of Name, the name before
  // The property's path: Caption, Font.Color. Add and Remove: the panel that holds the
  // component, empty for the form.
  std::string Property;
  std::string Before;
  std::string After;
  std::size_t Index = 0;       // Add and Remove: the component's place among the form's components
  std::string ComponentAfter;  // its name after the change
};
// What one action of the user changed, undone and done again as one.
using TDesignStep = std::vector<TDesignChange>;

// What an undo or a redo of a step did, in the words the status line says it.
struct TStepWords {
  std::string Undone;  // "moved 3 labels back"
  std::string Redone;  // "placed Horolan2 again"
};

// How a selection of two or more lines up: the edges, the centres, or even gaps between them.
// The edges and centres line up with the primary component's.
enum class TAlignment : std::uint8_t {
  Lefts,
  Rights,
  Tops,
  Bottoms,
  Centres,       // the same horizontal centre, one above another
  Middles,       // the same vertical centre, side by side
  AcrossEvenly,  // the same gap between each and the next, left to right
  DownEvenly,    // the same gap, top to bottom
};

// A form being designed: the form, the file it is saved to, the components chosen, and every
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

  // The components chosen, in the order they were chosen.
  const TSelection& Selection() const { return FSelection; }
  // The primary component chosen; the form itself when nothing on it is.
  Classes::TComponent& Selected() const {
    return FSelection.Empty() ? *FForm : *FSelection.Primary();
  }
  // Only `component` chosen; the form (or null) chooses nothing on it.
  void Select(Classes::TComponent* component);
  // `component` added to the selection, or taken out of it when it is there.
  void SelectAlso(Classes::TComponent* component);
  // Exactly `components`, in their order; the form among them is left out.
  void Choose(const std::vector<Classes::TComponent*>& components);
  void ChooseAll();
  // The chosen components that are controls, in the selection's order.
  std::vector<Controls::TControl*> SelectedControls() const;

  // Sets a property (a path such as Font.Color) of `component` to a value spelled as a form
  // file spells it. EReadError or EComponentError say what is wrong with the value; the
  // property keeps its value then.
  void SetProperty(Classes::TComponent& component, std::string_view path, std::string_view value);
  // The value of a property, as a form file spells it.
  static std::string PropertyText(Classes::TComponent& component, std::string_view path);
  // A new component of `info`, under the next free name of its class, at `at` (in the form's
  // pixels) or else at the first free place; it is chosen. Placed on a panel, it goes inside
  // the deepest panel under `at`, its place then counted from that panel's corner.
  Classes::TComponent& Add(const TypInfo::TClassInfo& info, std::optional<Types::TPoint> at);
  void Remove(Classes::TComponent& component);
  // Each chosen component's property set to the value, as one step; the form's own when nothing
  // is chosen. Nothing is changed when the value is wrong for any of them.
  void SetPropertyOfSelection(std::string_view path, std::string_view value);
  // The chosen components removed, as one step.
  void RemoveSelection();
  // The chosen controls moved by (dx, dy). A run of such moves is one step: it goes on while
  // the same components stay chosen, nothing else changes, and each move comes within
  // RunPauseMs of the last.
  void MoveSelection(int dx, int dy);
  // The form made larger or smaller by (dx, dy) (never under a pixel); a run of them is one
  // step, as with MoveSelection.
  void ResizeFormBy(int dx, int dy);
  // Moves already done through the properties (a drag), each control from where it was, as
  // one step.
  void Moved(const std::vector<std::pair<Controls::TControl*, Types::TPoint>>& from);
  // The form resized already through its properties (a drag of its edge), from `from`.
  void FormResized(Types::TSize from);
  // The chosen controls lined up; nothing for fewer than two (three to spread them evenly).
  void Align(TAlignment how);
  // A run of moves or resizes ends here: the next is a step of its own.
  void EndRun() { FRun = TRun::None; }
  static constexpr std::int64_t RunPauseMs = 1000;
  // Every one of `components` removed, as one step (a cut).
  void RemoveAll(const std::vector<Classes::TComponent*>& components);
  // Components read from their form file texts (what a paste makes), after the form's others,
  // as one step; they are chosen. Their names must be free on the form: EComponentError
  // otherwise, and the form is left as it was.
  std::vector<Classes::TComponent*> AddTexts(const std::vector<std::string>& texts);

  bool CanUndo() const { return !FDone.empty(); }
  bool CanRedo() const { return !FUndone.empty(); }
  // Each says what it did, in words; the components it changed are chosen.
  std::string Undo();
  std::string Redo();
  // Whether the form differs from the file: changed since it was loaded or last saved.
  bool Modified() const { return FSavedAt != FDone.size(); }
  // Saves over the file; when another writer changed it since, merges (SaveOverLoaded), the
  // form then holding both writers' changes, as one step that Undo takes back. EMergeConflict
  // when changes of both meet and `choices` does not settle them: nothing is saved then.
  // Streaming::EFileBusy at once, with TLockWait::Try, while another program's save holds the
  // form's lock.
  void Save(const TMergeChoices& choices = {},
            Streaming::TLockWait wait = Streaming::TLockWait::Wait);
  // Saves over whatever the file holds now (the user said so).
  void Overwrite(Streaming::TLockWait wait = Streaming::TLockWait::Wait);
  // Saves to another file, never taking the place of one there; the session designs that file
  // from then on.
  void SaveAs(const std::string& path);
  // The form as the file holds it now, as one step that Undo takes back.
  void Reload();

  // The recovery file: FORM~recover beside the form, holding the form's unsaved changes for a
  // designer that did not end by a quit of the user's (a signal, a closed terminal, a kill
  // after its last write).
  std::string RecoveryPath() const { return FPath + "~recover"; }
  // Writes the form to the recovery file while it has unsaved changes (with the form file's
  // mode), and removes it otherwise. Never throws: a recovery that cannot be written says why.
  std::string WriteRecovery() noexcept;
  void RemoveRecovery() noexcept;
  // What a recovery file left by an earlier designer holds; nothing when there is none.
  std::optional<std::string> LeftRecovery() const;
  // The form as the recovery file holds it, as one step that Undo takes back; the changes are
  // unsaved until a save.
  void Restore(const std::string& text);

  using TChanged = std::function<void()>;
  void SetOnChange(TChanged handler) { FOnChange = std::move(handler); }
  // A count that goes up at each change that may have changed the form's components, their
  // names or which of them are chosen; a change of any other property leaves it, so that what
  // lists the components need not look at them all again.
  std::uint64_t ComponentsVersion() const { return FComponentsVersion; }

 private:
  struct TRecorded {
    TDesignStep Changes;
    TStepWords Words;
  };
  enum class TRun : std::uint8_t { None, Move, Resize };

  void Record(TDesignStep step);
  void Record(TDesignStep step, TStepWords words);
  // Records `step`, or adds it to the last step while a run of `run` goes on.
  void RecordInRun(TRun run, TDesignStep step, TStepWords words);
  std::string Replay(std::vector<TRecorded>& from, std::vector<TRecorded>& to, bool forward);
  Classes::TComponent* Apply(const TDesignChange& change, bool forward);
  TDesignStep SetBy(Classes::TComponent& component, std::string_view path, std::int64_t value);
  TStepWords Describe(const TDesignStep& step) const;
  void Forget(const Classes::TComponent* component);
  TDesignStep RemoveEach(const std::vector<Classes::TComponent*>& components);
  Classes::TComponent& Recreate(const std::string& text, std::size_t index,
                                const std::string& container);
  Controls::TWinControl* ContainerAt(Types::TPoint at) const;
  Classes::TComponent& Named(std::string_view name) const;
  void ReplaceForm(const std::string& text);
  void RecordReplace(const std::string& text, std::string what);  // what: "reload"
  // The form changed: each control is painted on the screen's measure, so that a label's size
  // follows its text, and whoever shows the form is told. A step that set properties alone
  // changed only the components it names, and only they are painted.
  void Changed();
  void Changed(const TDesignStep& step);

  std::unique_ptr<Forms::TForm> FForm;
  std::string FPath;
  std::optional<std::string> FOnDisk;  // what the file holds, as far as this session knows
  TSelection FSelection;
  std::vector<TRecorded> FDone;
  std::vector<TRecorded> FUndone;
  TRun FRun = TRun::None;
  TSelection FRunSelection;  // what was chosen while the run went on
  std::int64_t FRunAt = 0;   // when its last move came
  std::size_t FSavedAt = 0;  // how many steps were done when the file was written; -1: none
  TChanged FOnChange;
  std::uint64_t FComponentsVersion = 0;
};

// A session that designs the form file at `path`: the form the file holds, or a new form when
// there is no file there yet, which its first save makes.
std::unique_ptr<TDesignSession> OpenDesignSession(const std::string& path);

}  // namespace Designer
