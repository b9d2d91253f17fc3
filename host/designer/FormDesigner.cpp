#include "FormDesigner.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <iterator>

#include "ControlKeys.hpp"
#include "FormClipboard.hpp"
#include "FormStore.hpp"
#include "vcl/Streaming.hpp"

namespace Designer {

namespace {

using namespace ControlKeys;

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

// A timer whose tick calls a function of the designer's, once, until started again.
class TOnceTimer : public ExtCtrls::TTimer {
 public:
  explicit TOnceTimer(std::function<void()> due) : TTimer(nullptr), FDue(std::move(due)) {
    SetEnabled(false);
    SetOnTimer(Classes::TNotifyEvent(this, &TOnceTimer::Fire));
  }

 private:
  void Fire(System::TObject*) {
    SetEnabled(false);
    FDue();
  }

  std::function<void()> FDue;
};

char Lower(char key) {
  return key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 'a') : key;
}

// The names of what a key took, for the status line: the first few and how many more.
std::string NamesOf(const std::vector<Classes::TComponent*>& components) {
  constexpr std::size_t Named = 3;
  std::string names;
  for (std::size_t i = 0; i < components.size() && i < Named; ++i)
    names += (i > 0 ? ", " : "") + std::string(components[i]->Name().View());
  if (components.size() > Named)
    names += " and " + std::to_string(components.size() - Named) + " more";
  return names;
}

}  // namespace

TFormDesigner::TFormDesigner(TDesignSession& session)
    : FSession(session),
      FInspector(std::make_unique<TInspectorWindow>(
          session, [this](std::string message) { Status(std::move(message)); })),
      FObjects(std::make_unique<TObjectListWindow>(session)),
      FSurface(std::make_unique<TDesignSurface>(
          session, [this](Types::TPoint at) { return PlaceChosen(at); },
          [this](std::string message) { Status(std::move(message)); })),
      FSaving([this] { return SaveOnce(); },
              [this](std::string message) {
                Status(std::move(message));
                FSurface->Refresh();
              },
              "Esc cancels") {
  auto idle = std::make_unique<TOnceTimer>([this] { IdleWrite(); });
  idle->SetInterval(RecoveryDelayMs);
  FIdleTimer = std::move(idle);
  FSession.SetOnChange([this] {
    // A form that changed its size (its edge dragged, an undo) takes its place again, with the
    // inspector beside it.
    const Types::TSize size{FSession.Form().Width(), FSession.Form().Height()};
    if (FShown && size != FLaidOutSize)
      Layout();
    FInspector->Refresh();
    FObjects->Refresh();
    FSurface->Refresh();
    ShowStatus();
    if (FSession.Modified()) {
      FIdleTimer->SetEnabled(false);
      FIdleTimer->SetEnabled(true);
    }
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
    form->SetOnPaste(
        [this, form](Controls::TControl&, Controls::TPaste& paste) { HandlePaste(*form, paste); });
  }
  // The notice of a screen too small takes only the key that quits.
  FTooSmall.Form().SetOnKeyPress([this](Controls::TControl&, char& key) {
    if (key == CtrlQ) {
      if (MayQuit()) {
        Forms::Application().Terminate();
      } else {
        FTooSmall.Say(FStatus);
      }
    }
    key = 0;
  });
  // Any key closes the list of keys.
  FKeys.Form().SetOnKeyPress([this](Controls::TControl&, char& key) {
    key = 0;
    HideKeys();
  });
  FKeys.Form().SetOnKeyDown(
      [this](Controls::TControl&, EventLoop::TKey& key, EventLoop::TShiftState) {
        key = EventLoop::vkNone;
        HideKeys();
      });
  FOpenDialog = std::make_unique<TOpenDialog>([this](const std::string& path) { OpenForm(path); },
                                              [this](std::string message) { Status(message); });
  FMenu = std::make_unique<TDesignerMenu>([this] { return MenuRows(); });
  // A screen with menu bars of its own shows the bar on the palette's window; elsewhere the
  // palette draws it along its top.
  FMenuBarRoom = Forms::Application().Backend().SetMenuBar(FPalette.Form(), &FMenu->Bar());
  if (!FMenuBarRoom)
    FPalette.SetMenuBar(FMenu->BarView());
  // A screen with popup menus of its own shows the form's menu as one; elsewhere it is drawn.
  FSurface->SetOnContextMenu([this](Types::TPoint at) {
    if (Forms::Application().Backend().PopupMenu(FSession.Form(), FMenu->FormMenu(), at))
      return;
    const TDesignMetrics metrics = TDesignMetrics::Of(Forms::Screen());
    const Types::TPoint place = FSession.Form().ScreenPlace();
    FMenu->OpenFormMenu(
        {place.X + metrics.Insets.Left + at.X, place.Y + metrics.Insets.Top + at.Y});
  });
  Forms::Application().SetOnCloseQuery([this](Forms::TForm&) { return MayQuit(); });
  Forms::Screen().SetOnResize([this] { Layout(); });
  FInspector->Refresh();
  FObjects->Refresh();
  if (std::optional<std::string> left = FSession.LeftRecovery()) {
    FRecovery = std::move(*left);
    FQuestion = TQuestion::Recovery;
    Status("R restores, D discards the unsaved changes in " +
           std::filesystem::path(FSession.RecoveryPath()).filename().string());
  } else {
    Status("");
  }
}

TFormDesigner::~TFormDesigner() {
  FAlive.reset();
  if (FMenuBarRoom)
    Forms::Application().Backend().SetMenuBar(FPalette.Form(), nullptr);
  Forms::Application().SetOnCloseQuery(nullptr);
  Forms::Screen().SetOnResize(nullptr);
  FSession.SetOnChange(nullptr);
  FKeys.Form().SetOnKeyPress(nullptr);
  FKeys.Form().SetOnKeyDown(nullptr);
  FTooSmall.Form().SetOnKeyPress(nullptr);
  for (Forms::TForm* form : Windows()) {
    form->SetOnKeyPress(nullptr);
    form->SetOnKeyDown(nullptr);
  }
  FSession.Form().Hide();
}

Types::TSize TFormDesigner::LeastScreen(const TDesignMetrics& metrics, int paletteHeight) {
  constexpr int FormChars = 40;
  const int horizontal = metrics.Insets.Left + metrics.Insets.Right;
  const int vertical = metrics.Insets.Top + metrics.Insets.Bottom;
  const int width = (FormChars + TInspectorWindow::WidthChars) * metrics.Char.cx + 2 * horizontal;
  const int height =
      paletteHeight + (InspectorLines + TObjectListWindow::LeastRows) * metrics.Line + 3 * vertical;
  return {(width + metrics.Char.cx - 1) / metrics.Char.cx,
          (height + metrics.Line - 1) / metrics.Line};
}

// On a screen too small for the three windows, the notice of how large it must be stands in
// their place (Ctrl-Q still quits); once the screen is large enough again they come back.
void TFormDesigner::Layout() {
  const TDesignMetrics metrics = TDesignMetrics::Of(Forms::Screen());
  FLaidOutSize = {FSession.Form().Width(), FSession.Form().Height()};
  FPalette.Layout(metrics);
  const Types::TSize least = LeastScreen(metrics, FPalette.Form().Height());
  const Types::TSize has = {metrics.Screen.cx / metrics.Char.cx, metrics.Screen.cy / metrics.Line};
  if (has.cx < least.cx || has.cy < least.cy) {
    if (FShown) {
      FInspector->CancelEdit();
      if (FKeys.Showing())
        HideKeys();
      for (Forms::TForm* form : Windows()) form->Hide();
      FTooSmall.Show(metrics, least, has);
    }
    return;
  }
  if (FTooSmall.Showing()) {
    FTooSmall.Hide();
    for (Forms::TForm* form : Windows()) form->Show();
    Forms::Application().SetActiveForm(&FPalette.Form());
  }
  const int below = metrics.Insets.Top + FPalette.Form().Height() + metrics.Insets.Bottom +
                    FMenuBarRoom.value_or(0);
  const int inspectorWidth =
      TInspectorWindow::WidthChars * metrics.Char.cx + metrics.Insets.Left + metrics.Insets.Right;
  // The inspector stands beside the form, a character from its frame, where the screen is wide
  // enough; on a narrower one at the screen's right edge.
  const int besideForm = Types::SaturatingAdd(
      FSession.Form().Width(), metrics.Insets.Left + metrics.Insets.Right + metrics.Char.cx);
  const int inspectorLeft = std::max(std::min(besideForm, metrics.Screen.cx - inspectorWidth), 0);
  // The object list stands above the inspector, as many rows as the form's components want
  // while the inspector keeps its least.
  const int vertical = metrics.Insets.Top + metrics.Insets.Bottom;
  const int room = (metrics.Screen.cy - below - 2 * vertical) / metrics.Line - InspectorLines;
  const int rows = std::clamp(FObjects->WantedRows(), TObjectListWindow::LeastRows,
                              std::max(room, TObjectListWindow::LeastRows));
  FObjects->Layout(metrics, {inspectorLeft, below}, TInspectorWindow::WidthChars * metrics.Char.cx,
                   rows);
  FInspector->Layout(metrics, {inspectorLeft, below + rows * metrics.Line + vertical});
  FSurface->Layout(metrics, {0, below});
}

void TFormDesigner::SetGridSize(int pixels) {
  FSurface->SetGridSize(pixels);
}

void TFormDesigner::Show() {
  FShown = true;
  Layout();
  if (FTooSmall.Showing())
    return;
  FPalette.Form().Show();
  FSession.Form().Show();
  FInspector->Form().Show();
  FObjects->Form().Show();
  Forms::Application().SetActiveForm(&FPalette.Form());
}

bool TFormDesigner::MayQuit() {
  if (!FSession.Modified() || FQuitAsked) {
    FQuitByUser = true;
    return true;
  }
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
  UpdateHint();
}

std::string TFormDesigner::Finish() {
  FIdleTimer->SetEnabled(false);
  if (FQuestion == TQuestion::Recovery && !FSession.Modified())
    return FSession.RecoveryPath() + " is kept: designer edit " + FSession.Path() +
           " offers it again";
  if (FQuitByUser) {
    FSession.RemoveRecovery();
    return {};
  }
  if (!FSession.Modified())
    return {};
  const std::string failed = FSession.WriteRecovery();
  if (!failed.empty())
    return failed;
  return "unsaved changes kept in " + FSession.RecoveryPath() + ": designer edit " +
         FSession.Path() + " offers to restore them";
}

// A few seconds after the last change the unsaved changes are on disk, so that a designer killed
// now loses at most those seconds; a recovery file not answered for yet is kept as it is.
void TFormDesigner::IdleWrite() {
  if (FQuestion == TQuestion::Recovery || !FSession.Modified())
    return;
  if (std::string failed = FSession.WriteRecovery(); !failed.empty())
    Status(failed);
}

void TFormDesigner::RemindRecovery() {
  Status("first R restores, D discards the unsaved changes in " +
         std::filesystem::path(FSession.RecoveryPath()).filename().string());
}

void TFormDesigner::Save() {
  if (FQuestion == TQuestion::Recovery) {
    RemindRecovery();
    return;
  }
  FSaving.Start();
}

// One try of Ctrl-S, never waiting in the form's lock (Streaming::EFileBusy then, and the
// pending save tries again); what it says goes to the status line. A merge that meets changes
// of both writers asks about them instead of saving.
std::string TFormDesigner::SaveOnce() {
  FSurface->Detach();
  try {
    FSession.Save(FChoices, Streaming::TLockWait::Try);
  } catch (const EMergeConflict& conflict) {
    FConflicts = conflict.Conflicts();
    FConflictAt = 0;
    FQuestion = TQuestion::Conflict;
    return ConflictQuestion();
  }
  FChoices.clear();
  FQuestion = TQuestion::None;
  return "saved " + FSession.Path();
}

// One conflict at a time, both values shown; once each has its answer the save goes on.
void TFormDesigner::AskConflict() {
  Status(ConflictQuestion());
}

std::string TFormDesigner::ConflictQuestion() const {
  return "Y yours, T disk's, O overwrite, Esc stop: " + DescribeConflict(FConflicts[FConflictAt]) +
         " (" + std::to_string(FConflictAt + 1) + " of " + std::to_string(FConflicts.size()) +
         " changed on disk too)";
}

// The letter that answers the question asked, taken; false for a key that answers nothing.
bool TFormDesigner::Answer(char key) {
  const char letter = Lower(key);
  switch (FQuestion) {
    case TQuestion::None:
      return false;
    case TQuestion::SaveAs:
      return TypeFileName(key);
    case TQuestion::Recovery:
      if (letter == 'r') {
        FQuestion = TQuestion::None;
        try {
          FSurface->Detach();
          FSession.Restore(FRecovery);
          Status("restored the unsaved changes of " + FSession.RecoveryPath() +
                 " (Ctrl-Z takes them back, Ctrl-S saves them)");
        } catch (const std::exception& error) {
          Status(FSession.RecoveryPath() + " cannot be restored: " + error.what());
        }
        FSurface->Refresh();
        return true;
      }
      if (letter == 'd') {
        FQuestion = TQuestion::None;
        FSession.RemoveRecovery();
        Status("discarded " + FSession.RecoveryPath());
        return true;
      }
      // Until the answer the form is only looked at: a change now would have to take the place
      // of the changes the file holds, or be lost with a discard.
      if (key == CtrlQ || key == '\t' || key == '?')
        return false;
      RemindRecovery();
      return true;
    case TQuestion::Conflict:
      if (letter == 'y' || letter == 't') {
        FChoices[FConflicts[FConflictAt].Key()] =
            letter == 'y' ? TMergeSide::Ours : TMergeSide::Theirs;
        if (++FConflictAt < FConflicts.size()) {
          AskConflict();
        } else {
          Save();
        }
        return true;
      }
      if (letter == 'o') {
        FQuestion = TQuestion::Overwrite;
        Status("O again overwrites " + FSession.Path() +
               " and loses the changes made on disk; any other key stops");
        return true;
      }
      break;
    case TQuestion::Overwrite:
      if (letter == 'o') {
        FQuestion = TQuestion::None;
        FChoices.clear();
        try {
          FSession.Overwrite(Streaming::TLockWait::Try);
          Status("overwrote " + FSession.Path());
        } catch (const std::exception& error) {
          Status(error.what());
        }
        return true;
      }
      break;
  }
  // Any other key stops the save; nothing is saved.
  FQuestion = TQuestion::None;
  FChoices.clear();
  Status("not saved: the changes on disk stay, and yours (Ctrl-S asks again, Ctrl-R reloads)");
  return key == '\x1b';
}

// The status line as a line editor for the name Save as saves to: Enter saves, Esc leaves,
// Backspace takes the last character back.
bool TFormDesigner::TypeFileName(char key) {
  if (key == '\x1b') {
    FQuestion = TQuestion::None;
    Status(FNamingNew ? "no new form" : "not saved as another file");
  } else if (key == '\r' || key == '\n') {
    FQuestion = TQuestion::None;
    if (FNamingNew) {
      NewFormNamed(FFileName);
      return true;
    }
    if (FFileName.empty()) {
      Status("not saved as another file: no name typed");
      return true;
    }
    try {
      FSession.SaveAs(FFileName);
      if (FRecent != nullptr)
        FRecent->Add(std::filesystem::absolute(FSession.Path()).lexically_normal().string());
      Status("saved as " + FSession.Path());
    } catch (const std::exception& error) {
      Status(error.what());
    }
    return true;
  } else if (key == '\x7f' || key == '\b') {
    if (!FFileName.empty())
      FFileName.pop_back();
  } else if (static_cast<unsigned char>(key) >= 0x20) {
    FFileName += key;
  } else {
    return false;  // Ctrl-Q and the like keep their meaning
  }
  if (FQuestion == TQuestion::SaveAs)
    Status((FNamingNew ? "new form: " : "save as: ") + FFileName +
           (FNamingNew ? "_  (Enter makes it, Esc leaves)" : "_  (Enter saves, Esc leaves)"));
  return true;
}

void TFormDesigner::Reload() {
  FInspector->CancelEdit();
  try {
    FSurface->Detach();
    FSession.Reload();
    Status("reloaded " + FSession.Path() + " from disk (Ctrl-Z brings yours back)");
  } catch (const std::exception& error) {
    Status(error.what());
  }
  FSurface->Refresh();
}

// The text on the designer's clipboard and the screen's, where other programs (an editor, a
// second designer) paste it; whether the screen's took it.
bool TFormDesigner::Share(std::string text) {
  FClipboard = std::move(text);
  return Forms::Screen().SetClipboardText(FClipboard);
}

// The chosen components as their form file text; the form itself is not copied.
void TFormDesigner::Copy() {
  const std::vector<Classes::TComponent*> chosen = ChosenComponents(FSession);
  if (chosen.empty())
    return;
  const bool shared = Share(ComponentsText(chosen));
  Status(NamesOf(chosen) +
         (shared ? " copied" : " copied here only: the screen's clipboard refused it"));
}

void TFormDesigner::Cut() {
  if (FQuestion == TQuestion::Recovery) {
    RemindRecovery();
    return;
  }
  const std::vector<Classes::TComponent*> chosen = ChosenComponents(FSession);
  if (chosen.empty()) {
    Status("nothing to cut: choose a component on the form");
    return;
  }
  const bool shared = Share(ComponentsText(chosen));
  const std::string names = NamesOf(chosen);
  FInspector->CancelEdit();
  FSurface->Detach();
  FSession.RemoveAll(chosen);
  FSurface->Refresh();
  Status(names + (shared ? " cut" : " cut, kept here only: the screen's clipboard refused it"));
}

// The screen's clipboard first, where another program or designer may have put form text; the
// designer's own when that holds no text (a terminal's, one that refused what was copied).
void TFormDesigner::Paste() {
  if (FQuestion == TQuestion::Recovery) {
    RemindRecovery();
    return;
  }
  const std::weak_ptr<bool> alive = FAlive;
  Forms::Screen().ReadClipboardText([this, alive](std::optional<std::string> text) {
    if (alive.expired())
      return;
    if (text && !text->empty()) {
      PasteText(*text, "the clipboard");
    } else if (!FClipboard.empty()) {
      PasteText(FClipboard, "the designer's clipboard");
    } else {
      Status("nothing to paste: the clipboard holds no text");
    }
  });
}

void TFormDesigner::Duplicate() {
  if (FQuestion == TQuestion::Recovery) {
    RemindRecovery();
    return;
  }
  const std::vector<Classes::TComponent*> chosen = ChosenComponents(FSession);
  if (chosen.empty()) {
    Status("nothing to duplicate: choose a component on the form");
    return;
  }
  PasteText(ComponentsText(chosen), "the duplicate");
}

void TFormDesigner::PasteText(const std::string& text, std::string_view source) {
  FInspector->CancelEdit();
  const Types::TSize cell = TDesignMetrics::Of(Forms::Screen()).Cell;
  try {
    FSurface->Detach();
    const std::vector<Classes::TComponent*> pasted =
        PasteComponents(FSession, text, source, {std::max(cell.cx, 8), std::max(cell.cy, 8)});
    Status(NamesOf(pasted) + " pasted");
  } catch (const std::exception& error) {
    Status(error.what());
  }
  FSurface->Refresh();
}

void TFormDesigner::HandlePaste(Forms::TForm& form, Controls::TPaste& paste) {
  FQuitAsked = false;
  constexpr std::string_view CutShort =
      "not pasted: the terminal's paste was cut short (larger than a form file may be, or its "
      "end never came)";
  if (&form == &FInspector->Form() && FInspector->Editing()) {
    if (!paste.Whole) {
      paste.Taken = true;
      Status(std::string(CutShort));
    }
    return;
  }
  paste.Taken = true;
  // A file name pasted while one is asked for: its first line, as if typed.
  if (FQuestion == TQuestion::SaveAs) {
    for (const char c : paste.Text) {
      if (c == '\r' || c == '\n')
        break;
      if (static_cast<unsigned char>(c) >= 0x20 && c != '\x7f')
        TypeFileName(c);
    }
    return;
  }
  // What Ctrl-V would do while a question waits for its answer.
  if (Answer(CtrlV))
    return;
  if (!paste.Whole) {
    Status(std::string(CutShort));
    return;
  }
  PasteText(paste.Text, "the terminal's paste");
}

TKeysOf TFormDesigner::KeysWindow() const {
  const Forms::TForm* active = FKeys.Showing() ? FBeforeKeys : Forms::Application().ActiveForm();
  if (active == &FSession.Form())
    return TKeysOf::Form;
  if (active == &FInspector->Form())
    return TKeysOf::Inspector;
  if (active == &FObjects->Form())
    return TKeysOf::Objects;
  return TKeysOf::Palette;
}

std::string TFormDesigner::HintText() const {
  return std::string(HintOf(KeysWindow()));
}

void TFormDesigner::UpdateHint() {
  FPalette.SetHint(HintText());
}

void TFormDesigner::ShowKeys() {
  FInspector->CancelEdit();
  FBeforeKeys = Forms::Application().ActiveForm();
  FKeys.Show(KeysWindow(), TDesignMetrics::Of(Forms::Screen()));
}

void TFormDesigner::HideKeys() {
  FKeys.Hide();
  Forms::Application().SetActiveForm(FBeforeKeys != nullptr ? FBeforeKeys : &FPalette.Form());
  UpdateHint();
}

// Places the palette's chosen class: at `at` when a click on the form asks for it (only while
// the palette holds it ready), else at the first free place.
bool TFormDesigner::PlaceChosen(std::optional<Types::TPoint> at) {
  const TypInfo::TClassInfo* chosen = FPalette.Chosen();
  if (chosen == nullptr || (at && !FPalette.Armed()))
    return false;
  FPalette.Disarm();
  if (FQuestion == TQuestion::Recovery) {
    RemindRecovery();
    return true;
  }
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

std::array<Forms::TForm*, 4> TFormDesigner::Windows() {
  return {&FPalette.Form(), &FSession.Form(), &FInspector->Form(), &FObjects->Form()};
}

void TFormDesigner::Cycle(int step) {
  const std::array<Forms::TForm*, 4> order = Windows();
  Forms::TForm* active = Forms::Application().ActiveForm();
  std::size_t index = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == active)
      index = i;
  }
  index = static_cast<std::size_t>(static_cast<int>(index + order.size()) + step) % order.size();
  FInspector->CancelEdit();
  Forms::Application().SetActiveForm(order[index]);
  UpdateHint();
}

void TFormDesigner::HandleKey(Forms::TForm& form, char& key) {
  const char typed = key;
  if (typed != CtrlQ)
    FQuitAsked = false;
  if (typed == '\x1b' && FSaving.Waiting()) {
    key = 0;
    FSaving.Cancel();
    return;
  }
  if (Answer(typed)) {
    key = 0;
    return;
  }
  switch (typed) {
    case CtrlC:
      key = 0;
      Copy();
      return;
    case CtrlX:
      key = 0;
      Cut();
      return;
    case CtrlV:
      key = 0;
      Paste();
      return;
    case CtrlD:
      key = 0;
      Duplicate();
      return;
    case CtrlR:
      key = 0;
      Reload();
      return;
    case CtrlW:
      key = 0;
      if (FQuestion == TQuestion::Recovery) {
        Save();  // says what to answer first
        return;
      }
      FInspector->CancelEdit();
      FQuestion = TQuestion::SaveAs;
      FNamingNew = false;
      FFileName.clear();
      Status("save as: _  (Enter saves, Esc leaves)");
      return;
    case '?':
      if (!FInspector->Editing()) {
        key = 0;
        ShowKeys();
        return;
      }
      break;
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
          Status(typed == CtrlZ ? FSession.Undo() : FSession.Redo());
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
  if (key == EventLoop::vkF10) {
    key = EventLoop::vkNone;
    FInspector->CancelEdit();
    FMenu->OpenBar();
    return;
  }
  // Alt with a letter drops the drawn bar's menu of that access key; a screen's own bar serves
  // its keys itself.
  if (IsAltLetter(key, shift)) {
    if (!FMenuBarRoom && FMenu->OpenBarByKey(static_cast<char>(key))) {
      key = EventLoop::vkNone;
      FInspector->CancelEdit();
    }
    return;
  }
  if (key == EventLoop::vkF1) {
    key = EventLoop::vkNone;
    ShowKeys();
    return;
  }
  if (key == EventLoop::vkTab) {
    key = EventLoop::vkNone;
    Cycle(-1);
    return;
  }
  if (FQuestion == TQuestion::Recovery) {
    key = EventLoop::vkNone;
    RemindRecovery();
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
