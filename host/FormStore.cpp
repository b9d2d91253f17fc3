#include "FormStore.hpp"

#include "ClassSource.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

std::unique_ptr<Forms::TForm> AsForm(Classes::TComponent* root, std::string_view name) {
  std::unique_ptr<Classes::TComponent> owned(root);
  auto* form = dynamic_cast<Forms::TForm*>(root);
  if (form == nullptr) {
    throw TInputError(std::string(name) + ": expected a form at the top, found a " +
                      std::string(root->ClassName()));
  }
  owned.release();
  return std::unique_ptr<Forms::TForm>(form);
}

Classes::TComponent* FindInside(Classes::TComponent& owner, std::string_view name) {
  if (Classes::TComponent* found = owner.FindComponent(name))
    return found;
  for (Classes::TComponent* child : owner.Components()) {
    if (Classes::TComponent* found = FindInside(*child, name))
      return found;
  }
  return nullptr;
}

// Text measures plainly, as on the headless screen, for as long as this lives; the screen's own
// measure comes back afterwards.
class TPlainMeasure {
 public:
  TPlainMeasure() : FScreen(Graphics::ScreenSurface()) { Graphics::SetScreenSurface(nullptr); }
  ~TPlainMeasure() { Graphics::SetScreenSurface(&FScreen); }
  TPlainMeasure(const TPlainMeasure&) = delete;
  TPlainMeasure& operator=(const TPlainMeasure&) = delete;

 private:
  Graphics::TSurface& FScreen;
};

void PaintEach(Classes::TComponent& owner, Graphics::TSurface& surface) {
  for (Classes::TComponent* child : owner.Components()) {
    if (auto* control = dynamic_cast<Controls::TControl*>(child))
      control->PaintOn(surface);
    PaintEach(*child, surface);
  }
}

// A copy read from the form's own text and painted off the screen, so that the form itself,
// which may be on a screen that measures otherwise, keeps its sizes.
std::unique_ptr<Forms::TForm> PaintedCopy(const Forms::TForm& form) {
  std::unique_ptr<Forms::TForm> copy = ReadForm(Streaming::WriteComponentText(form), "the form");
  PaintOffScreen(*copy);
  return copy;
}

// The form that `text` is, as a save writes it: sizes that follow from other properties (a
// label's width from its text) as a paint gives them.
std::string Repainted(std::string_view text, const std::string& path) {
  return FormText(*ReadFormToEdit(text, path));
}

// The merge, as a save writes it. A conflict whichever side of which gives the same form once
// painted is no choice of the user's (both sides' widths of a label whose text changed on both):
// it is settled by the paint. Any other conflict stops the save.
std::string MergedText(const std::string& base, const std::string& theirs, const std::string& ours,
                       const TMergeChoices& choices, const std::string& path) {
  TMergeResult merged = MergeFormTexts(base, theirs, ours, choices);
  if (merged.Conflicts.empty())
    return Repainted(merged.Text, path);
  TMergeChoices settled = choices;
  for (const TMergeConflict& conflict : merged.Conflicts)
    settled[conflict.Key()] = TMergeSide::Ours;
  const std::string withOurs = Repainted(MergeFormTexts(base, theirs, ours, settled).Text, path);
  std::vector<TMergeConflict> open;
  for (const TMergeConflict& conflict : merged.Conflicts) {
    TMergeChoices other = settled;
    other[conflict.Key()] = TMergeSide::Theirs;
    if (Repainted(MergeFormTexts(base, theirs, ours, other).Text, path) != withOurs)
      open.push_back(conflict);
  }
  if (!open.empty())
    throw EMergeConflict(std::move(open));
  return withOurs;
}

}  // namespace

void RegisterFormClasses() {
  Classes::RegisterClass(Forms::TForm::ClassInfo);
  LoadComponentClasses();
}

std::unique_ptr<Forms::TForm> ReadForm(std::string_view text, std::string_view name) {
  RegisterFormClasses();
  return AsForm(Streaming::ReadComponentText(text, name), name);
}

std::unique_ptr<Forms::TForm> LoadForm(const std::string& path) {
  RegisterFormClasses();
  return AsForm(Streaming::ReadComponentFile(path), path);
}

void EditForm(const std::string& path, const std::function<void(Forms::TForm&)>& change) {
  Streaming::EditComponentFile(path, [&](std::string_view text) {
    std::unique_ptr<Forms::TForm> form = ReadFormToEdit(text, path);
    change(*form);
    return FormText(*form);
  });
}

void SaveNewForm(const std::string& path, const Forms::TForm& form) {
  Streaming::CreateComponentFile(path, *PaintedCopy(form));
}

std::unique_ptr<Forms::TForm> ReadFormToEdit(std::string_view text, std::string_view name) {
  std::unique_ptr<Forms::TForm> form = ReadForm(text, name);
  form->SetDesigning(true);
  PaintOffScreen(*form);
  return form;
}

std::unique_ptr<Forms::TForm> LoadFormToEdit(const std::string& path) {
  return ReadFormToEdit(Streaming::ReadComponentFileText(path), path);
}

void PaintOffScreen(Classes::TComponent& root) {
  const TPlainMeasure plain;
  Graphics::TSurface& surface = Graphics::ScreenSurface();
  if (auto* control = dynamic_cast<Controls::TControl*>(&root))
    control->PaintOn(surface);
  PaintEach(root, surface);
}

std::string FormText(const Forms::TForm& form) {
  return Streaming::WriteComponentText(*PaintedCopy(form));
}

void WriteFormTextOfOwn(std::unique_ptr<Forms::TForm> form,
                        const std::function<void(std::string_view)>& part) {
  PaintOffScreen(*form);
  Streaming::WriteComponentText(*form, part);
}

// A control's saved size follows from its own properties alone (its text and font with AutoSize,
// else its bounds as they are): a copy of the component by itself, read from its own text and
// painted off the screen, measures as the copy of the whole form does, at the cost of the one
// component. The form itself is saved at the size it has.
Types::TSize SavedSize(const Forms::TForm& form, const Classes::TComponent& component) {
  if (&component == &form)
    return {form.Width(), form.Height()};
  if (dynamic_cast<const Controls::TControl*>(&component) == nullptr)
    return {};
  RegisterFormClasses();
  const std::unique_ptr<Classes::TComponent> copy(
      Streaming::ReadComponentText(Streaming::WriteComponentText(component), "the component"));
  PaintOffScreen(*copy);
  const auto& control = dynamic_cast<const Controls::TControl&>(*copy);
  return {control.Width(), control.Height()};
}

void SaveForm(const std::string& path, const Forms::TForm& form) {
  Streaming::WriteComponentFile(path, *PaintedCopy(form));
}

EMergeConflict::EMergeConflict(std::vector<TMergeConflict> conflicts)
    : TInputError(conflicts.empty() ? std::string("no conflict")
                                    : DescribeConflict(conflicts.front())),
      FConflicts(std::move(conflicts)) {}

void SaveOverLoaded(const std::string& path, const Forms::TForm& form,
                    std::optional<std::string>& loaded, const TMergeChoices& choices,
                    Streaming::TLockWait wait) {
  const std::string text = FormText(form);
  if (!loaded) {
    SaveNewForm(path, form);
    loaded = text;
    return;
  }
  loaded = Streaming::EditComponentFile(
      path,
      [&](std::string_view now) {
        if (now == *loaded)
          return text;
        // Both sides in the writer's own spelling, whatever the other writer's was.
        std::string base;
        std::string theirs;
        try {
          base = FormText(*ReadFormToEdit(*loaded, path));
          theirs = FormText(*ReadFormToEdit(now, path));
        } catch (const std::exception& error) {
          throw TInputError(path + " changed on disk and cannot be read as a form now (" +
                            error.what() + "); not saved, so that it stays as it is");
        }
        return MergedText(base, theirs, text, choices, path);
      },
      wait);
}

void SaveOverAll(const std::string& path, const Forms::TForm& form,
                 std::optional<std::string>& loaded, Streaming::TLockWait wait) {
  if (!loaded) {
    SaveForm(path, form);
    loaded = FormText(form);
    return;
  }
  const std::string text = FormText(form);
  loaded = Streaming::EditComponentFile(
      path, [&](std::string_view) { return text; }, wait);
}

Classes::TComponent* FindByName(Forms::TForm& form, std::string_view name) {
  if (SysUtils::SameText(form.Name().View(), name))
    return &form;
  return FindInside(form, name);
}

}  // namespace Designer
