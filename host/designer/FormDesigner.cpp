#include "FormDesigner.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>

namespace Designer {

namespace {

constexpr char CtrlQ = '\x11';
constexpr char CtrlS = '\x13';
constexpr char CtrlY = '\x19';
constexpr char CtrlZ = '\x1a';

// The palette's keys: a class or a page along.
struct TPaletteKey {
  EventLoop::TKey Key;
  bool Page;
  int Step;
};
constexpr TPaletteKey PaletteKeys[] = {{EventLoop::vkLeft, false, -1},
                                       {EventLoop::vkRight, false, 1},
                                       {EventLoop::vkPageUp, true, -1},
                                       {EventLoop::vkPageDown, true, 1}};

}  // namespace

TFormDesigner::TFormDesigner(TDesignSession& session)
    : FSession(session),
      FInspector(std::make_unique<TInspectorWindow>(
          session, [this](std::string message) { Status(std::move(message)); })),
      FSurface(std::make_unique<TDesignSurface>(
          session, [this](Types::TPoint at) { return PlaceChosen(at); },
          [this](std::string message) { Status(std::move(message)); })) {
  FSession.SetOnChange([this] {
    FInspector->Refresh();
    FSurface->Refresh();
    ShowStatus();
  });
  FPalette.SetOnChoose([this] {
    if (const TypInfo::TClassInfo* chosen = FPalette.Chosen()) {
      Status(std::string(chosen->ClassName) +
             (FPalette.Armed() ? ": click on the form to place one" : ": Enter places one"));
    }
  });
  for (Forms::TForm* form : Windows()) {
    form->SetOnKeyPress([this, form](Controls::TControl&, char& key) { HandleKey(*form, key); });
    form->SetOnKeyDown(
        [this, form](Controls::TControl&, EventLoop::TKey& key, EventLoop::TShiftState shift) {
          HandleKeyDown(*form, key, shift);
        });
  }
  Forms::Application().SetOnCloseQuery([this](Forms::TForm&) { return MayQuit(); });
  Forms::Screen().SetOnResize([this] { Layout(); });
  FInspector->Refresh();
  Status("Tab: palette, form, inspector  Ctrl-S save  Ctrl-Z undo  Ctrl-Q quit");
}

TFormDesigner::~TFormDesigner() {
  Forms::Application().SetOnCloseQuery(nullptr);
  Forms::Screen().SetOnResize(nullptr);
  FSession.SetOnChange(nullptr);
  for (Forms::TForm* form : Windows()) {
    form->SetOnKeyPress(nullptr);
    form->SetOnKeyDown(nullptr);
  }
  FSession.Form().Hide();
}

void TFormDesigner::Layout() {
  const TDesignMetrics metrics = TDesignMetrics::Of(Forms::Screen());
  FPalette.Layout(metrics);
  const int below = metrics.Insets.Top + FPalette.Form().Height() + metrics.Insets.Bottom;
  const int inspectorWidth =
      TInspectorWindow::WidthChars * metrics.Char.cx + metrics.Insets.Left + metrics.Insets.Right;
  // The inspector stands beside the form, a character from its frame, where the screen is wide
  // enough; on a narrower one at the screen's right edge.
  const int besideForm = Types::SaturatingAdd(
      FSession.Form().Width(), metrics.Insets.Left + metrics.Insets.Right + metrics.Char.cx);
  const int inspectorLeft = std::max(std::min(besideForm, metrics.Screen.cx - inspectorWidth), 0);
  FInspector->Layout(metrics, {inspectorLeft, below});
  FSurface->Layout(metrics, {0, below});
}

void TFormDesigner::Show() {
  Layout();
  FPalette.Form().Show();
  FSession.Form().Show();
  FInspector->Form().Show();
  Forms::Application().SetActiveForm(&FPalette.Form());
}

bool TFormDesigner::MayQuit() {
  if (!FSession.Modified() || FQuitAsked)
    return true;
  FQuitAsked = true;
  Status("unsaved changes: Ctrl-Q again quits without saving, Ctrl-S saves");
  return false;
}

void TFormDesigner::Status(std::string message) {
  FStatus = std::move(message);
  ShowStatus();
}

// The status line starts with a mark while the form has changes that are not saved.
void TFormDesigner::ShowStatus() {
  FPalette.SetStatus((FSession.Modified() ? "* " : "  ") + FStatus);
}

void TFormDesigner::Save() {
  try {
    FSession.Save();
    Status("saved " + FSession.Path());
  } catch (const std::exception& error) {
    Status(error.what());
  }
}

// Places the palette's chosen class: at `at` when a click on the form asks for it (only while
// the palette holds it ready), else at the first free place.
bool TFormDesigner::PlaceChosen(std::optional<Types::TPoint> at) {
  const TypInfo::TClassInfo* chosen = FPalette.Chosen();
  if (chosen == nullptr || (at && !FPalette.Armed()))
    return false;
  FPalette.Disarm();
  try {
    FSurface->Detach();
    Classes::TComponent& added = FSession.Add(*chosen, at);
    Status(std::string(added.Name().View()) + " placed");
  } catch (const std::exception& error) {
    FSurface->Refresh();
    Status(error.what());
  }
  return true;
}

std::array<Forms::TForm*, 3> TFormDesigner::Windows() {
  return {&FPalette.Form(), &FSession.Form(), &FInspector->Form()};
}

void TFormDesigner::Cycle(int step) {
  const std::array<Forms::TForm*, 3> order = Windows();
  Forms::TForm* active = Forms::Application().ActiveForm();
  std::size_t index = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == active)
      index = i;
  }
  index = (index + order.size() + static_cast<std::size_t>(step + 3)) % order.size();
  FInspector->CancelEdit();
  Forms::Application().SetActiveForm(order[index]);
}

void TFormDesigner::HandleKey(Forms::TForm& form, char& key) {
  const char typed = key;
  if (typed != CtrlQ)
    FQuitAsked = false;
  switch (typed) {
    case '\t':
      key = 0;
      Cycle(1);
      return;
    case CtrlZ:
    case CtrlY:
      key = 0;
      FInspector->CancelEdit();
      try {
        if (typed == CtrlZ ? FSession.CanUndo() : FSession.CanRedo()) {
          FSurface->Detach();
          typed == CtrlZ ? FSession.Undo() : FSession.Redo();
          Status(typed == CtrlZ ? "undone" : "done again");
        } else {
          Status(typed == CtrlZ ? "nothing to undo" : "nothing to do again");
        }
      } catch (const std::exception& error) {
        Status(error.what());
      }
      FSurface->Refresh();
      return;
    case CtrlS:
      key = 0;
      Save();
      return;
    case CtrlQ:
      key = 0;
      if (MayQuit())
        Forms::Application().Terminate();
      return;
    default:
      break;
  }
  if (&form == &FSession.Form()) {
    FSurface->KeyPress(key);
  } else if (&form == &FPalette.Form() && (key == '\r' || key == '\n')) {
    key = 0;
    PlaceChosen(std::nullopt);
  }
}

void TFormDesigner::HandleKeyDown(Forms::TForm& form, EventLoop::TKey& key,
                                  EventLoop::TShiftState shift) {
  FQuitAsked = false;
  if (key == EventLoop::vkTab) {
    key = EventLoop::vkNone;
    Cycle(-1);
    return;
  }
  if (&form == &FSession.Form()) {
    FSurface->KeyDown(key, shift);
  } else if (&form == &FPalette.Form()) {
    const auto found = std::find_if(std::begin(PaletteKeys), std::end(PaletteKeys),
                                    [&](const TPaletteKey& k) { return k.Key == key; });
    if (found == std::end(PaletteKeys))
      return;
    found->Page ? FPalette.StepPage(found->Step) : FPalette.Step(found->Step);
    key = EventLoop::vkNone;
  }
}

}  // namespace Designer
