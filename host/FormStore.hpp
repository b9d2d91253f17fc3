#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Command.hpp"
#include "FormMerge.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Streaming.hpp"

namespace Designer {

// Makes the classes that form files name known: the form's own and those of the packages.
void RegisterFormClasses();

// Reads a form from form file text; `name` names the text in error messages.
std::unique_ptr<Forms::TForm> ReadForm(std::string_view text, std::string_view name);
// Loads a form file; the file is only read.
std::unique_ptr<Forms::TForm> LoadForm(const std::string& path);
// One edit of a form file, read, changed and saved under the lock that every edit takes
// (Streaming::EditComponentFile): the form is read in the design state, as the components the
// designer adds to it will be, with each control at the size a paint gives it, and `change`
// changes it; a change that throws saves nothing. What is saved is what FormText gives.
void EditForm(const std::string& path, const std::function<void(Forms::TForm&)>& change);
// Saves a new form as FormText gives it; never takes the place of a file that is there.
void SaveNewForm(const std::string& path, const Forms::TForm& form);
// Reads a form to be edited from form file text: the form and its components are in the design
// state, as the components the designer adds to it will be, and each control has the size a
// paint gives it, so that a new control finds the places that are free.
std::unique_ptr<Forms::TForm> ReadFormToEdit(std::string_view text, std::string_view name);
// Loads a form file to be edited, as ReadFormToEdit reads it.
std::unique_ptr<Forms::TForm> LoadFormToEdit(const std::string& path);

// Paints every control of `root` once off the screen, on the measure of text that every screen
// of every build shares: a label takes its text, and its size with it, only when it is painted.
void PaintOffScreen(Classes::TComponent& root);

// The form file text of `form` with each control at the size an off-screen paint gives it now,
// whatever screen the form is shown on: what every command saves and shows, so that a label
// never stores the width of a text it has not shown yet, and two saves of the same texts give
// the same file.
std::string FormText(const Forms::TForm& form);
// FormText of a form that nothing else holds and no screen shows, such as one just loaded to be
// shown, handed to `part` in parts of whole lines as it is written: the form is painted off the
// screen itself rather than through a copy, so that it is read once and held once, and its text
// is never held whole.
void WriteFormTextOfOwn(std::unique_ptr<Forms::TForm> form,
                        const std::function<void(std::string_view)>& part);
// The size a save stores for `component` of `form` (the form itself or one on it), as FormText
// measures it: the inspector shows what will be saved, whatever the screen measures.
Types::TSize SavedSize(const Forms::TForm& form, const Classes::TComponent& component);
// Saves a form as FormText gives it, under the lock that every edit takes; a failed save leaves
// the previous file whole.
void SaveForm(const std::string& path, const Forms::TForm& form);

// A save that both writers' changes to the same properties or components stop: what they are,
// for the user to choose from.
class EMergeConflict : public TInputError {
 public:
  explicit EMergeConflict(std::vector<TMergeConflict> conflicts);
  const std::vector<TMergeConflict>& Conflicts() const { return FConflicts; }

 private:
  std::vector<TMergeConflict> FConflicts;
};

// Saves `form` as FormText gives it over the text it was loaded from or last saved as
// (`loaded`), under the lock that every edit takes. When another writer changed the file since,
// the save merges: `loaded` is the base, the file theirs, the form ours (MergeFormTexts), so that
// changes to other components and properties are all kept; a change of the same one both ways is
// settled by `choices`, or else nothing is saved and EMergeConflict lists it. A file that cannot
// be read as a form any more is not merged over (TInputError). With no text loaded (a form that
// was never saved) the file is made, never taking the place of one that is there. `loaded` then
// holds what the file holds, which is more than the form when the other writer's changes came in.
// With TLockWait::Try a lock that another program's save holds is Streaming::EFileBusy at once,
// nothing saved.
void SaveOverLoaded(const std::string& path, const Forms::TForm& form,
                    std::optional<std::string>& loaded, const TMergeChoices& choices = {},
                    Streaming::TLockWait wait = Streaming::TLockWait::Wait);
// Saves `form` over whatever the file holds now, the user having said so; `loaded` then holds
// what the file holds.
void SaveOverAll(const std::string& path, const Forms::TForm& form,
                 std::optional<std::string>& loaded,
                 Streaming::TLockWait wait = Streaming::TLockWait::Wait);

// The form itself or a named component inside it, the name in any case; null when there is
// none.
Classes::TComponent* FindByName(Forms::TForm& form, std::string_view name);

}  // namespace Designer
