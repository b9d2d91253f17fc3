/*
 * Keeps one form being edited, what is chosen on it, and the history of its changes. Each edit
 * works on the live form, gathers a step of changes told in names and form file text, and gives it
 * to Record or RecordInRun; Undo and Redo move steps between FDone and FUndone and play them
 * through Apply. Components are deleted and made anew on the way, so the history holds no
 * pointers, and a component must leave the selection before it is deleted. FSavedAt is the number
 * of done steps at the last save. Edits end in Changed, which measures controls and then calls
 * FOnChange.
 */
#include "DesignSession.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "FormEdits.hpp"
#include "FormStore.hpp"
#include "NewForm.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// No count of done steps reaches this value, so a session holding it stays different from its
// saved state whatever is undone or done again.
constexpr std::size_t NeverSaved = std::numeric_limits<std::size_t>::max();

// The component's place among the components of its owner, the form or the panel holding it.
std::size_t IndexOf(const Classes::TComponent& component) {
  if (component.Owner() == nullptr)
    return 0;  // the form itself, before all it holds
  // The place counts within the one owner only, so places of components with different owners say
  // nothing about each other.
  const auto components = component.Owner()->Components();
  return static_cast<std::size_t>(std::find(components.begin(), components.end(), &component) -
                                  components.begin());
}

// The name of the panel holding `component`; empty when the form holds it.
std::string ContainerName(const Classes::TComponent& component) {
  const Classes::TComponent* owner = component.Owner();
  // An owner without an owner is the form. Recreate reads the empty name the same way, as the form
  // itself.
  if (owner == nullptr || owner->Owner() == nullptr)
    return {};
  return std::string(owner->Name().View());
}

// Whether `component` is `holder` or held by it, however deep.
bool Within(const Classes::TComponent* component, const Classes::TComponent* holder) {
  // Goes up the chain of owners, starting with the component itself, so a component is within
  // itself. Forget relies on that, and Outermost has to leave it out.
  for (const Classes::TComponent* c = component; c != nullptr; c = c->Owner()) {
    if (c == holder)
      return true;
  }
  return false;
}

// Those of `components` that no other of them holds: a panel's removal takes what it holds.
std::vector<Classes::TComponent*> Outermost(const std::vector<Classes::TComponent*>& components) {
  std::vector<Classes::TComponent*> outer;
  for (Classes::TComponent* component : components) {
    // With a panel and a label on it both chosen, only the panel is kept. Deleting the panel
    // deletes the label, and a second delete of the label would be of memory already freed.
    const bool held = std::any_of(components.begin(), components.end(), [&](auto* other) {
      return other != component && Within(component, other);
    });
    if (!held)
      outer.push_back(component);
  }
  return outer;
}

// The components a step names, in words: one by its name, more by how many of what they are.
std::string Noun(const std::vector<Classes::TComponent*>& components) {
  if (components.size() == 1)
    return std::string(components.front()->Name().View());
  // Three labels give "3 labels"; two labels and a panel give "3 components".
  const bool labels = std::all_of(components.begin(), components.end(), [](auto* component) {
    return dynamic_cast<StdCtrls::TCustomLabel*>(component) != nullptr;
  });
  return std::to_string(components.size()) + (labels ? " labels" : " components");
}

std::string NounOfNames(const std::vector<std::string>& names) {
  return names.size() == 1 ? names.front() : std::to_string(names.size()) + " components";
}

bool IsPlace(const std::string& property) {
  return property == "Left" || property == "Top";
}

bool IsSize(const std::string& property) {
  return property == "Width" || property == "Height";
}

}  // namespace

TDesignSession::TDesignSession(std::unique_ptr<Forms::TForm> form, std::string path,
                               std::optional<std::string> onDisk)
    : FForm(std::move(form)), FPath(std::move(path)), FOnDisk(std::move(onDisk)) {
  FForm->SetDesigning(true);
}

TDesignSession::~TDesignSession() = default;

// A change of what is chosen ends a run of moves, even one that comes back to the same.
void TDesignSession::Select(Classes::TComponent* component) {
  FRun = TRun::None;
  FSelection.Clear();
  // The form is never put in the selection: choosing it leaves the selection empty, which
  // SetPropertyOfSelection takes to mean the form.
  if (component != FForm.get())
    FSelection.Add(component);
  Changed();
}

void TDesignSession::SelectAlso(Classes::TComponent* component) {
  FRun = TRun::None;
  if (component != nullptr && component != FForm.get())
    FSelection.Toggle(component);
  Changed();
}

void TDesignSession::Choose(const std::vector<Classes::TComponent*>& components) {
  FRun = TRun::None;
  std::vector<Classes::TComponent*> chosen;
  std::copy_if(components.begin(), components.end(), std::back_inserter(chosen),
               [this](auto* component) { return component != FForm.get(); });
  FSelection.Assign(chosen);
  Changed();
}

void TDesignSession::ChooseAll() {
  std::vector<Classes::TComponent*> all;
  // Goes through the form's own components only, so a panel is chosen but not what it holds.
  // Components without a name are passed over.
  for (Classes::TComponent* component : FForm->Components()) {
    if (!component->Name().IsEmpty())
      all.push_back(component);
  }
  Choose(all);
}

std::vector<Controls::TControl*> TDesignSession::SelectedControls() const {
  std::vector<Controls::TControl*> controls;
  // Keeps the order of the selection, which Align depends on: its first control is the one the
  // others line up with.
  for (Classes::TComponent* component : FSelection.Items()) {
    if (auto* control = dynamic_cast<Controls::TControl*>(component))
      controls.push_back(control);
  }
  return controls;
}

std::string TDesignSession::PropertyText(Classes::TComponent& component, std::string_view path) {
  const TypInfo::TPropertyPlace at = TypInfo::ResolvePropertyPath(component, path);
  return Streaming::PropertyValueText(*at.Prop, at.Prop->Get(*at.Holder));
}

void TDesignSession::SetProperty(Classes::TComponent& component, std::string_view path,
                                 std::string_view value) {
  // Both texts are read back from the property, not taken from what was typed, so a value written
  // in another way but equal to the old one records nothing.
  const std::string before = PropertyText(component, path);
  const std::string name(component.Name().View());
  Streaming::ReadPropertyText(component, std::string(path) + " = " + std::string(value),
                              "the inspector");
  const std::string after = PropertyText(component, path);
  if (after == before)
    return;
  // The name is read again after the change, since the property may be Name itself. With Label1
  // renamed to Title, the change holds Label1 for doing it again and Title for undoing it, the
  // name the component has at each of those times.
  Record({{TDesignChange::TKind::Property, name, std::string(path), before, after, 0,
           std::string(component.Name().View())}});
}

Classes::TComponent& TDesignSession::Add(const TypInfo::TClassInfo& info,
                                         std::optional<Types::TPoint> at) {
  // A full form grows to hold what is placed; an undo takes both back.
  const std::string formName(FForm->Name().View());
  TDesignStep step;
  std::vector<std::pair<std::string, std::string>> sizes;
  // The form's size is noted before AddComponent, which may make the form grow.
  for (const char* size : {"Width", "Height"}) sizes.emplace_back(size, PropertyText(*FForm, size));
  Controls::TWinControl* container = at ? ContainerAt(*at) : nullptr;
  Classes::TComponent& component = AddComponent(*FForm, info, {}, container);
  if (auto* control = dynamic_cast<Controls::TControl*>(&component); control && at) {
    // The point is given in the form's pixels, and the control is placed in its container's. With
    // `at` at 50, 40 and a container's origin of 30, 20, the control goes to 20, 20; without a
    // container the origin is 0, 0.
    const Types::TPoint origin = container != nullptr ? container->ClientOrigin() : Types::TPoint{};
    control->SetBounds(at->X - origin.X, at->Y - origin.Y, control->Width(), control->Height());
  }
  // Growth is put ahead of the placing in the step. Doing it again then enlarges the form before
  // the component comes back, and undoing, which runs backwards, takes the component off before
  // the form shrinks.
  for (const auto& [size, before] : sizes) {
    const std::string after = PropertyText(*FForm, size);
    if (after != before)
      step.push_back({TDesignChange::TKind::Property, formName, size, before, after, 0, formName});
  }
  const std::string name(component.Name().View());
  // The text is written after the control has its place, so that doing the step again puts it
  // there. For Add and Remove changes, the field that holds a property's path otherwise holds the
  // container's name.
  step.push_back({TDesignChange::TKind::Add,
                  name,
                  ContainerName(component),
                  {},
                  Streaming::WriteComponentText(component),
                  IndexOf(component),
                  name});
  Record(std::move(step));
  // Record has already told the listener, but with the old selection, so Changed is called again
  // once the new component is chosen.
  FSelection.Clear();
  FSelection.Add(&component);
  Changed();
  return component;
}

void TDesignSession::Remove(Classes::TComponent& component) {
  if (&component == FForm.get())
    return;
  // Name, container, text and place are all taken while the component still exists; after the
  // delete nothing could be read from it.
  const std::string name(component.Name().View());
  // A panel goes with everything it holds, and its text brings them all back.
  TDesignChange change{TDesignChange::TKind::Remove,
                       name,
                       ContainerName(component),
                       Streaming::WriteComponentText(component),
                       {},
                       IndexOf(component),
                       name};
  // Has to come before the delete: Forget walks up the owners of the chosen components, and the
  // selection would otherwise keep pointers to freed ones.
  Forget(&component);
  delete &component;
  Record({std::move(change)});
}

void TDesignSession::RemoveAll(const std::vector<Classes::TComponent*>& components) {
  Record(RemoveEach(components));
}

// The components removed, each with what it holds, from the last on the form to the first so that
// each goes back to its own place on undo; the form itself stays.
TDesignStep TDesignSession::RemoveEach(const std::vector<Classes::TComponent*>& components) {
  std::vector<Classes::TComponent*> order = Outermost(components);
  std::erase(order, FForm.get());
  // With the components at 1 and 3 removed, 3 goes first and 1 next, so both are recorded at their
  // places in the full list. Undo runs backwards and puts back 1, then 3, when the list is again
  // long enough for each.
  std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return IndexOf(*a) > IndexOf(*b); });
  TDesignStep step;
  for (Classes::TComponent* component : order) {
    const std::string name(component->Name().View());
    step.push_back({TDesignChange::TKind::Remove,
                    name,
                    ContainerName(*component),
                    Streaming::WriteComponentText(*component),
                    {},
                    IndexOf(*component),
                    name});
    Forget(component);
    delete component;
  }
  return step;
}

std::vector<Classes::TComponent*> TDesignSession::AddTexts(const std::vector<std::string>& texts) {
  std::vector<Classes::TComponent*> added;
  TDesignStep step;
  try {
    for (const std::string& text : texts) {
      // The place is one past the last component, so Recreate has none to move behind the new one.
      // The empty container name puts it on the form itself.
      const std::size_t index = FForm->Components().size();
      Classes::TComponent& component = Recreate(text, index, {});
      added.push_back(&component);
      const std::string name(component.Name().View());
      // The text recorded is written from the component made, not copied from the text given, so
      // that doing the step again brings back what was really added.
      step.push_back({TDesignChange::TKind::Add,
                      name,
                      {},
                      {},
                      Streaming::WriteComponentText(component),
                      index,
                      name});
    }
  } catch (...) {
    // If one text fails, those made before it are deleted, the last first, and the error goes on.
    // Neither the selection nor the history has been touched by then.
    for (auto it = added.rbegin(); it != added.rend(); ++it) delete *it;
    throw;
  }
  // Chosen before the step is recorded, so that the listener Record calls already finds the new
  // components selected.
  Choose(added);
  Record(std::move(step));
  return added;
}

void TDesignSession::SetPropertyOfSelection(std::string_view path, std::string_view value) {
  std::vector<Classes::TComponent*> targets = FSelection.Items();
  // With nothing chosen, the property is the form's.
  if (targets.empty())
    targets.push_back(FForm.get());
  TDesignStep step;
  try {
    for (Classes::TComponent* component : targets) {
      const std::string before = PropertyText(*component, path);
      const std::string name(component->Name().View());
      Streaming::ReadPropertyText(*component, std::string(path) + " = " + std::string(value),
                                  "the inspector");
      const std::string after = PropertyText(*component, path);
      if (after != before)
        step.push_back({TDesignChange::TKind::Property, name, std::string(path), before, after, 0,
                        std::string(component->Name().View())});
    }
  } catch (...) {
    // A value wrong for one of them changes none: those set already take their value back.
    for (auto it = step.rbegin(); it != step.rend(); ++it) Apply(*it, false);
    throw;
  }
  // For one component, Describe can word the step with the property and its value. For several it
  // would name the first alone, so those steps bring their own words.
  if (targets.size() == 1) {
    Record(std::move(step));
    return;
  }
  const std::string noun = Noun(targets);
  Record(std::move(step), {"set " + std::string(path) + " of " + noun + " back",
                           "set " + std::string(path) + " of " + noun + " again"});
}

void TDesignSession::RemoveSelection() {
  // A list of its own, because Forget assigns the selection anew at each removal.
  const std::vector<Classes::TComponent*> chosen = FSelection.Items();
  if (chosen.empty())
    return;
  // The words need the components' names and classes, so they are made before RemoveEach deletes
  // them.
  const std::string noun = Noun(chosen);
  Record(RemoveEach(chosen), {"put " + noun + " back", "removed " + noun + " again"});
}

// The change of one integer property made now, as a step of one change (none when it keeps
// its value).
TDesignStep TDesignSession::SetBy(Classes::TComponent& component, std::string_view path,
                                  std::int64_t value) {
  const std::string property(path);
  const std::string before = PropertyText(component, property);
  // Sets the number directly, without going through text. What is recorded is what the property
  // holds afterwards, so a value the component adjusts is recorded as adjusted, and one it does
  // not take records nothing.
  TypInfo::GetPropInfo(component.ClassType(), property)->Set(component, value);
  const std::string after = PropertyText(component, property);
  if (after == before)
    return {};
  const std::string name(component.Name().View());
  return {{TDesignChange::TKind::Property, name, property, before, after, 0, name}};
}

void TDesignSession::MoveSelection(int dx, int dy) {
  const std::vector<Controls::TControl*> controls = SelectedControls();
  if (controls.empty() || (dx == 0 && dy == 0))
    return;
  TDesignStep step;
  for (Controls::TControl* control : controls) {
    // The sum stops at the ends of int instead of wrapping round to the other side.
    for (auto& change : SetBy(*control, "Left", Types::SaturatingAdd(control->Left(), dx)))
      step.push_back(std::move(change));
    for (auto& change : SetBy(*control, "Top", Types::SaturatingAdd(control->Top(), dy)))
      step.push_back(std::move(change));
  }
  const std::string noun = Noun({FSelection.Items()});
  RecordInRun(TRun::Move, std::move(step), {"moved " + noun + " back", "moved " + noun + " again"});
}

void TDesignSession::ResizeFormBy(int dx, int dy) {
  TDesignStep step;
  const std::pair<const char*, std::pair<int, int>> sizes[] = {{"Width", {FForm->Width(), dx}},
                                                               {"Height", {FForm->Height(), dy}}};
  for (const auto& [property, size] : sizes) {
    if (size.second == 0)
      continue;
    // Neither side gets smaller than one pixel: a width of 10 changed by -20 becomes 1.
    const int wanted = std::max(Types::SaturatingAdd(size.first, size.second), 1);
    for (auto& change : SetBy(*FForm, property, wanted)) step.push_back(std::move(change));
  }
  const std::string name(FForm->Name().View());
  RecordInRun(TRun::Resize, std::move(step),
              {"resized " + name + " back", "resized " + name + " again"});
}

// The controls already stand at their new places, so nothing is set here; the old places given are
// compared with the present ones. An axis that did not change is left out, and a move that ended
// where it began leaves no step.
void TDesignSession::Moved(const std::vector<std::pair<Controls::TControl*, Types::TPoint>>& from) {
  TDesignStep step;
  std::vector<Classes::TComponent*> moved;
  for (const auto& [control, was] : from) {
    const std::string name(control->Name().View());
    const std::pair<const char*, std::pair<int, int>> axes[] = {{"Left", {was.X, control->Left()}},
                                                                {"Top", {was.Y, control->Top()}}};
    for (const auto& [property, values] : axes) {
      if (values.first != values.second)
        step.push_back({TDesignChange::TKind::Property, name, property,
                        std::to_string(values.first), std::to_string(values.second), 0, name});
    }
    moved.push_back(control);
  }
  if (step.empty())
    return;
  const std::string noun = Noun(moved);
  Record(std::move(step), {"moved " + noun + " back", "moved " + noun + " again"});
}

// As with Moved, the form already has its new size and only the difference from the old one is
// recorded. With no difference the step is empty and Record drops it.
void TDesignSession::FormResized(Types::TSize from) {
  const std::string name(FForm->Name().View());
  TDesignStep step;
  const std::pair<const char*, std::pair<int, int>> sizes[] = {
      {"Width", {from.cx, FForm->Width()}}, {"Height", {from.cy, FForm->Height()}}};
  for (const auto& [property, values] : sizes) {
    if (values.first != values.second)
      step.push_back({TDesignChange::TKind::Property, name, property, std::to_string(values.first),
                      std::to_string(values.second), 0, name});
  }
  Record(std::move(step), {"resized " + name + " back", "resized " + name + " again"});
}

void TDesignSession::Align(TAlignment how) {
  const std::vector<Controls::TControl*> controls = SelectedControls();
  const bool spread = how == TAlignment::AcrossEvenly || how == TAlignment::DownEvenly;
  // Lining up needs one control to keep still and one to move. Spreading needs a third between the
  // two that stay.
  if (controls.size() < (spread ? 3U : 2U))
    return;
  const Types::TRect to = controls.front()->BoundsRect();
  TDesignStep step;
  const auto set = [&](Controls::TControl& control, const char* property, int value) {
    for (auto& change : SetBy(control, property, value)) step.push_back(std::move(change));
  };
  if (spread) {
    const bool across = how == TAlignment::AcrossEvenly;
    std::vector<Controls::TControl*> order = controls;
    std::stable_sort(order.begin(), order.end(), [across](auto* a, auto* b) {
      return across ? a->Left() < b->Left() : a->Top() < b->Top();
    });
    // The first and the last stay; the others go between them with equal gaps.
    const auto start = [across](const Controls::TControl* c) {
      return across ? c->Left() : c->Top();
    };
    const auto length = [across](const Controls::TControl* c) {
      return across ? c->Width() : c->Height();
    };
    std::int64_t lengths = 0;
    for (const Controls::TControl* control : order) lengths += length(control);
    // The span runs from the start of the first to the end of the last. What the controls leave of
    // it is shared among the gaps, and it is negative when they overlap, so they then overlap
    // evenly. Controls 20 wide at 0, 30 and 100 span 120 and leave 60, so the middle one goes to
    // 50.
    const std::int64_t span =
        std::int64_t{start(order.back())} + length(order.back()) - start(order.front());
    const std::int64_t gaps = static_cast<std::int64_t>(order.size()) - 1;
    const std::int64_t room = span - lengths;
    std::int64_t at = start(order.front());
    // Stops before the last control, which stays. The first is not set either; it only moves `at`
    // past itself.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      if (i > 0)
        set(*order[i], across ? "Left" : "Top", static_cast<int>(at));
      // Each gap is the difference of two rounded running shares, so that no pixel is lost to
      // rounding. A room of 10 over 3 gaps has shares 3, 6 and 10, which gives gaps of 3, 3 and 4;
      // dividing once would give 3 each and leave a pixel over.
      at += length(order[i]) + (room * static_cast<std::int64_t>(i + 1)) / gaps -
            (room * static_cast<std::int64_t>(i)) / gaps;
    }
  } else {
    // Starts at 1: the first chosen control is the measure and does not move.
    for (std::size_t i = 1; i < controls.size(); ++i) {
      Controls::TControl& control = *controls[i];
      switch (how) {
        case TAlignment::Lefts:
          set(control, "Left", to.Left);
          break;
        // The place is set and the width kept: with the first control's right edge at 60, one 20
        // wide goes to 40.
        case TAlignment::Rights:
          set(control, "Left", to.Right - control.Width());
          break;
        case TAlignment::Tops:
          set(control, "Top", to.Top);
          break;
        case TAlignment::Bottoms:
          set(control, "Top", to.Bottom - control.Height());
          break;
        // Half the difference in width goes on each side: beside a first control at 10 and 50
        // wide, one 20 wide goes to 25. A wider control gets a negative half and sticks out on
        // both sides.
        case TAlignment::Centres:
          set(control, "Left", to.Left + (to.Width() - control.Width()) / 2);
          break;
        case TAlignment::Middles:
          set(control, "Top", to.Top + (to.Height() - control.Height()) / 2);
          break;
        default:
          break;
      }
    }
  }
  std::vector<Classes::TComponent*> all(controls.begin(), controls.end());
  const std::string noun = Noun(all);
  Record(std::move(step), {"lined " + noun + " up as before", "lined " + noun + " up again"});
}

void TDesignSession::Record(TDesignStep step) {
  // Worded in a statement of its own, since the next line moves the step away.
  TStepWords words = Describe(step);
  Record(std::move(step), std::move(words));
}

void TDesignSession::Record(TDesignStep step, TStepWords words) {
  // Whatever is recorded ends a run; RecordInRun marks its own run only after calling this.
  FRun = TRun::None;
  if (step.empty())
    return;
  // Saved after 5 steps with two of them undone, 3 are left. New steps would bring the count back
  // to 5 with another form, which must not pass for the saved one.
  if (FSavedAt > FDone.size())
    FSavedAt = NeverSaved;  // the saved state was undone and is gone with what follows
  FDone.push_back({std::move(step), std::move(words)});
  FUndone.clear();
  // The step has been moved into the history, so it is read from there.
  Changed(FDone.back().Changes);
}

// A run goes on while its step is the last one done and not saved, the same components are
// chosen, and the keys have not paused.
void TDesignSession::RecordInRun(TRun run, TDesignStep step, TStepWords words) {
  const std::int64_t now = SysUtils::Clock().MonotonicMs();
  // A saved step must not take in more changes: the form would differ from its file while the
  // count of steps still equalled FSavedAt. Measuring the pause on a monotonic clock keeps a
  // change of the system's time from joining or parting runs.
  const bool goesOn = FRun == run && !FDone.empty() && FSavedAt != FDone.size() &&
                      FRunSelection == FSelection && now - FRunAt < RunPauseMs;
  if (!goesOn) {
    Record(std::move(step), std::move(words));
  } else {
    TDesignStep& last = FDone.back().Changes;
    for (TDesignChange& change : step) {
      const auto same = std::find_if(last.begin(), last.end(), [&](const TDesignChange& c) {
        return c.ComponentAfter == change.Component && c.Property == change.Property;
      });
      if (same == last.end()) {
        last.push_back(std::move(change));
      } else {
        // Only the end of the change moves on; its Before stays. Left going from 10 to 18 and then
        // from 18 to 26 becomes one change from 10 to 26, taken back by one undo.
        same->After = change.After;
      }
    }
    Changed(last);
  }
  // Set after Record, which clears FRun. The selection is kept as a copy, to be compared with the
  // one chosen at the next key.
  FRun = run;
  FRunSelection = FSelection;
  FRunAt = now;
}

// Words for a step that did not bring its own: what it placed, removed, moved or set.
TStepWords TDesignSession::Describe(const TDesignStep& step) const {
  std::vector<std::string> added;
  std::vector<std::string> removed;
  std::vector<std::string> placed;
  for (const TDesignChange& change : step) {
    if (change.Kind == TDesignChange::TKind::Add)
      added.push_back(change.ComponentAfter);
    if (change.Kind == TDesignChange::TKind::Remove)
      removed.push_back(change.Component);
    if (change.Kind == TDesignChange::TKind::Property && IsPlace(change.Property) &&
        std::find(placed.begin(), placed.end(), change.ComponentAfter) == placed.end())
      placed.push_back(change.ComponentAfter);
  }
  // Placing is looked for first, because such a step can also hold the form's growth: it is worded
  // as placing the component, not as a change of the form's size.
  if (!added.empty())
    return {"took " + NounOfNames(added) + " off the form",
            "placed " + NounOfNames(added) + " again"};
  if (!removed.empty())
    return {"put " + NounOfNames(removed) + " back", "removed " + NounOfNames(removed) + " again"};
  if (step.empty())
    return {};
  const TDesignChange& first = step.front();
  if (first.Kind == TDesignChange::TKind::Replace)
    return {"the form as it was before", "the form as it was after"};
  if (!placed.empty() && std::all_of(step.begin(), step.end(),
                                     [](const TDesignChange& c) { return IsPlace(c.Property); }))
    return {"moved " + NounOfNames(placed) + " back", "moved " + NounOfNames(placed) + " again"};
  // One change alone is worded with its value. This comes after the test for places, so a change
  // of Left alone is told as a move.
  if (std::all_of(
          step.begin(), step.end(),
          [&](const TDesignChange& c) { return c.ComponentAfter == first.ComponentAfter; }) &&
      step.size() == 1)
    return {
        "set " + first.Property + " of " + first.ComponentAfter + " back to " + first.Before,
        "set " + first.Property + " of " + first.ComponentAfter + " to " + first.After + " again"};
  if (std::all_of(step.begin(), step.end(),
                  [](const TDesignChange& c) { return IsSize(c.Property); }))
    return {"resized " + first.ComponentAfter + " back",
            "resized " + first.ComponentAfter + " again"};
  return {"changed " + first.ComponentAfter + " back",
          "changed " + first.ComponentAfter + " again"};
}

std::string TDesignSession::Undo() {
  return Replay(FDone, FUndone, false);
}

std::string TDesignSession::Redo() {
  return Replay(FUndone, FDone, true);
}

// Takes the last step of `from`, undoes it or does it again, and keeps it on `to`; what it
// changed is chosen.
std::string TDesignSession::Replay(std::vector<TRecorded>& from, std::vector<TRecorded>& to,
                                   bool forward) {
  // An undo ends the run even when there is nothing to undo, so the next key starts a step of its
  // own.
  FRun = TRun::None;
  if (from.empty())
    return {};
  TRecorded step = std::move(from.back());
  from.pop_back();
  std::vector<Classes::TComponent*> touched;
  const auto apply = [&](const TDesignChange& change) {
    Classes::TComponent* component = Apply(change, forward);
    // Apply gives null for a component it removed and for a form replaced whole. The form is left
    // out as it is elsewhere in the selection, and a component with several changes is chosen
    // once.
    if (component != nullptr && component != FForm.get() &&
        std::find(touched.begin(), touched.end(), component) == touched.end())
      touched.push_back(component);
  };
  if (forward) {
    for (const TDesignChange& change : step.Changes) apply(change);
  } else {
    // Undone from the last change to the first, so that each finds the form as it was just after
    // it was made.
    for (auto it = step.Changes.rbegin(); it != step.Changes.rend(); ++it) apply(*it);
  }
  // In the form's order, whichever way the step went.
  std::sort(touched.begin(), touched.end(),
            [](auto* a, auto* b) { return IndexOf(*a) < IndexOf(*b); });
  FSelection.Assign(touched);
  // Copied out before the step is moved to the other list.
  std::string words = forward ? step.Words.Redone : step.Words.Undone;
  to.push_back(std::move(step));
  Changed();
  return words;
}

Classes::TComponent& TDesignSession::Named(std::string_view name) const {
  // Looked up anew each time: undoing a removal makes a new object, so the name is what ties a
  // change to its component.
  Classes::TComponent* found = FindByName(*FForm, name);
  if (found == nullptr)
    throw Classes::EComponentError("no component named " + std::string(name));
  return *found;
}

// Does or undoes one change; the component it changed or made, if one is left.
Classes::TComponent* TDesignSession::Apply(const TDesignChange& change, bool forward) {
  switch (change.Kind) {
    case TDesignChange::TKind::Property: {
      Classes::TComponent& component = Named(forward ? change.Component : change.ComponentAfter);
      // Reads the value as a line of form file text, the same way it was set, so one path serves
      // properties of all types, including parts such as Font.Color.
      Streaming::ReadPropertyText(
          component, change.Property + " = " + (forward ? change.After : change.Before),
          "the designer's history");
      return &component;
    }
    case TDesignChange::TKind::Replace:
      ReplaceForm(forward ? change.After : change.Before);
      return nullptr;
    case TDesignChange::TKind::Add:
    case TDesignChange::TKind::Remove:
      // Doing an Add and undoing a Remove both make the component, and the other two pairs delete
      // it. An Add keeps its text in After and a Remove in Before, so the direction alone picks
      // the right one.
      if (forward == (change.Kind == TDesignChange::TKind::Add))
        return &Recreate(forward ? change.After : change.Before, change.Index, change.Property);
      Classes::TComponent& component = Named(change.Component);
      Forget(&component);
      delete &component;
      return nullptr;
  }
  return nullptr;
}

// A component read back from its form file text, in the form or the panel that held it, at its
// old place among that one's components and on top of the controls before it, as it was.
Classes::TComponent& TDesignSession::Recreate(const std::string& text, std::size_t index,
                                              const std::string& container) {
  Classes::TComponent& owner = container.empty() ? *FForm : Named(container);
  Classes::TComponent* created =
      Streaming::ReadComponentText(text, "the designer's history", &owner);
  created->SetParentComponent(&owner);
  // A copy, because the loop takes components out of the owner's list and puts them back while it
  // goes through them.
  const std::vector<Classes::TComponent*> components(owner.Components().begin(),
                                                     owner.Components().end());
  // The new component comes last in the list, so those that belong after it are taken out and put
  // in again behind it. With A, B, C and a new D for place 1, the list A, B, C, D becomes A, D, B,
  // C.
  for (std::size_t i = index; i < components.size(); ++i) {
    Classes::TComponent* later = components[i];
    if (later == created)
      continue;
    owner.RemoveComponent(later);
    owner.InsertComponent(later);
    if (auto* control = dynamic_cast<Controls::TControl*>(later);
        control != nullptr && control->Parent() == &owner) {
      auto* parent = control->Parent();
      // Taking the parent away and giving it back puts the control on top of its siblings, so the
      // order in which they cover each other follows the order of the components.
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
    // Goes down only into a control that holds children itself and has a name, since the history
    // can refer to a container by name alone. Over a label, or over no control, the container
    // found so far is the answer.
    if (holder == nullptr || hit->GetChildParent() != hit || hit->Name().IsEmpty())
      return container;
    // The point is carried into the panel's own pixels for the next round: 50, 40 on the form is
    // 20, 20 in a panel at 30, 20.
    inside = {inside.X - holder->Left(), inside.Y - holder->Top()};
    container = on = holder;
  }
}

// The component and all it holds leave the selection: a panel goes with what it holds.
void TDesignSession::Forget(const Classes::TComponent* component) {
  std::vector<Classes::TComponent*> kept;
  for (Classes::TComponent* chosen : FSelection.Items()) {
    // Tested against the component itself as well as what it holds, so both go. The others keep
    // their order.
    if (!Within(chosen, component))
      kept.push_back(chosen);
  }
  FSelection.Assign(kept);
}

// Only over the text the form was read from or last saved as, or merged with what another
// writer saved since: both writers' changes are kept.
void TDesignSession::Save(const TMergeChoices& choices, Streaming::TLockWait wait) {
  SaveOverLoaded(FPath, *FForm, FOnDisk, choices, wait);
  // After a merge the text on disk holds more than the form shown. The form then takes that text
  // over as a step of its own, so the other writer's changes can be undone here.
  if (FormText(*FForm) != *FOnDisk)
    RecordReplace(*FOnDisk, "merge");
  // Counted after the merge has been recorded, so that its step belongs to the saved state. If
  // saving throws, neither this nor the recovery file is touched.
  FSavedAt = FDone.size();
  RemoveRecovery();
  Changed();
}

void TDesignSession::Overwrite(Streaming::TLockWait wait) {
  // Unlike in Save, the form is not compared with FOnDisk afterwards and no step is recorded.
  SaveOverAll(FPath, *FForm, FOnDisk, wait);
  FSavedAt = FDone.size();
  RemoveRecovery();
  Changed();
}

void TDesignSession::SaveAs(const std::string& path) {
  SaveNewForm(path, *FForm);
  // The recovery file is removed while FPath is still the old path. A save that throws comes
  // before this, and leaves the session with its path and its recovery file.
  RemoveRecovery();
  FPath = path;
  FOnDisk = FormText(*FForm);
  FSavedAt = FDone.size();
  Changed();
}

void TDesignSession::Reload() {
  std::string text = Streaming::ReadComponentFileText(FPath);
  // The file's text is read into a form and written out again before it is compared, so a
  // difference in layout alone makes no step. A text that cannot be read throws here, with the
  // shown form unchanged.
  const std::string normal = FormText(*ReadFormToEdit(text, FPath));
  if (normal != FormText(*FForm))
    RecordReplace(normal, "reload");
  // Keeps the file's text as it was read, not the rewritten one, since a later Save is given it as
  // what was loaded. The edits the reload replaced can still be had back by an undo.
  FOnDisk = std::move(text);
  FSavedAt = FDone.size();
  Changed();
}

void TDesignSession::Restore(const std::string& text) {
  const std::string normal = FormText(*ReadFormToEdit(text, RecoveryPath()));
  // FOnDisk and FSavedAt stay as they are: the restored text is an unsaved change, recorded as a
  // step that can be undone.
  if (normal != FormText(*FForm))
    RecordReplace(normal, "restore");
}

void TDesignSession::RecordReplace(const std::string& text, std::string what) {
  // Taken before ReplaceForm, as the step needs the whole text of both sides.
  std::string before = FormText(*FForm);
  ReplaceForm(text);
  Record({{TDesignChange::TKind::Replace, {}, {}, std::move(before), text, 0, {}}},
         {"took the " + what + " back", "did the " + what + " again"});
}

// The form's own properties and components become those of `text`, in the form that is shown,
// so that whoever shows it goes on showing it.
void TDesignSession::ReplaceForm(const std::string& text) {
  // Read in full before anything is removed, so that a text that cannot be read leaves the form as
  // it was.
  std::unique_ptr<Forms::TForm> fresh = ReadFormToEdit(text, FPath);
  FSelection.Clear();
  // A copy, since each delete takes a component out of the form's own list. Unnamed components
  // stay, and the loop further down copies none.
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
      // An object such as the font is filled in value by value. Passing on its pointer would tie
      // the form to a part of `fresh`, which is destroyed at the end of this method.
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
    // The children belong to `fresh` and go with it, so each is written as text and read back as a
    // new component of the shown form. They come in the same order, each with what it holds.
    Classes::TComponent* created = Streaming::ReadComponentText(
        Streaming::WriteComponentText(*child), "the form on disk", FForm.get());
    created->SetParentComponent(FForm.get());
  }
  PaintOffScreen(*FForm);
}

std::string TDesignSession::WriteRecovery() noexcept {
  // A form without unsaved changes needs no recovery, and an old file would offer changes already
  // saved or undone. The empty result means success; a failure comes back as words to show,
  // because nothing may be thrown from here.
  if (!Modified()) {
    RemoveRecovery();
    return {};
  }
  const std::string recovery = RecoveryPath();
  // Written beside the recovery file and renamed over it only when complete, so a failure halfway
  // leaves the earlier recovery file whole.
  const std::string temporary = recovery + ".new";
  try {
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << FormText(*FForm);
      // Closed before the test, since the last buffered bytes are written only then and may fail,
      // on a full disk for instance.
      out.close();
      if (!out)
        return "the recovery file " + recovery + " cannot be written";
    }
    namespace fs = std::filesystem;
    std::error_code error;
    // The recovery file holds the form's content, so it is given the permissions of the form's
    // file. A form not yet on disk has none to pass on.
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
  // A file that is not there is no error, so this may be called after every save.
  std::filesystem::remove(RecoveryPath(), ignored);
}

std::optional<std::string> TDesignSession::LeftRecovery() const {
  std::ifstream in(RecoveryPath(), std::ios::binary);
  // A file that cannot be opened counts as none. An empty one gives an empty text, which is not
  // the same as no value.
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A change may resize a control (a label takes the size of its new text when it paints): each
// takes its size now, so that whatever shows the change (the selection frame, the inspector)
// shows the size the change gave.
void TDesignSession::Changed() {
  // Goes up with every full change, including one of the selection alone, so a differing number
  // means that components or names may have changed, not that they have.
  ++FComponentsVersion;
  FForm->ForEachControl(
      [](Controls::TControl& control) { control.PaintOn(Graphics::ScreenSurface()); });
  // Called last, so that the listener finds the sizes the painting has just settled.
  if (FOnChange)
    FOnChange();
}

// A property's value is its component's own: no other component measures by it.
void TDesignSession::Changed(const TDesignStep& step) {
  const bool propertiesAlone = std::all_of(step.begin(), step.end(), [](const TDesignChange& c) {
    return c.Kind == TDesignChange::TKind::Property;
  });
  if (!propertiesAlone) {
    Changed();
    return;
  }
  for (const TDesignChange& change : step) {
    if (change.Property == "Name")
      ++FComponentsVersion;
    // Found by the name after the change. That is the present one, because this is called for
    // steps just made; Replay, which also goes backwards, calls the full Changed.
    auto* control = dynamic_cast<Controls::TControl*>(FindByName(*FForm, change.ComponentAfter));
    if (control != nullptr && control != FForm.get())
      control->PaintOn(Graphics::ScreenSurface());
  }
  if (FOnChange)
    FOnChange();
}

std::unique_ptr<TDesignSession> OpenDesignSession(const std::string& path) {
  std::error_code error;
  // Looks at the link itself, not at what it points to: a link to a missing file goes on to be
  // read, and is not taken for a free path where a new form can start.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
    return std::make_unique<TDesignSession>(NewForm(), path);
  std::string text = Streaming::ReadComponentFileText(path);
  std::unique_ptr<Forms::TForm> form = ReadFormToEdit(text, path);
  // The text read goes along as the state on disk that Save compares with. A new form is given
  // none, which tells that it has no file yet.
  return std::make_unique<TDesignSession>(std::move(form), path, std::move(text));
}

}  // namespace Designer
