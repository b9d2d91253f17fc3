#include "DesignerMenu.hpp"

#include <algorithm>

namespace Designer {

bool IsAltLetter(EventLoop::TKey key, EventLoop::TShiftState shift) {
  return (shift & EventLoop::ssAlt) != 0 && key >= 'A' && key <= 'Z';
}

TDesignerMenu::TDesignerMenu(TRows rows)
    : FRows(std::move(rows)),
      FBar(std::make_unique<Menus::TMainMenu>(nullptr)),
      FFormMenu(std::make_unique<Menus::TPopupMenu>(nullptr)),
      FBarTracker(*FBar),
      FFormTracker(*FFormMenu),
      FBarView(std::make_unique<Menus::TMenuBarView>(nullptr, FBarTracker)),
      FDroppedForm(std::make_unique<Forms::TForm>(nullptr)) {
  FDroppedForm->SetName("Menu");
  FBarList = new Menus::TMenuListView(FDroppedForm.get(), FBarTracker);
  FBarList->SetParent(FDroppedForm.get());
  FFormList = new Menus::TMenuListView(FDroppedForm.get(), FFormTracker);
  FFormList->SetParent(FDroppedForm.get());
  FBar->SetOnOpen([this] { Build(); });
  FFormMenu->SetOnOpen([this] { Build(); });
  FBarTracker.SetOnChange([this] { Show(FBarTracker); });
  FFormTracker.SetOnChange([this] { Show(FFormTracker); });
  // While a menu is dropped it has the keys; a key it does not take does nothing under it.
  FDroppedForm->SetOnKeyPress([this](Controls::TControl&, char& key) {
    Menus::TMenuTracker& tracker = FBarTracker.Open() ? FBarTracker : FFormTracker;
    tracker.KeyPress(key);
    key = 0;
  });
  FDroppedForm->SetOnKeyDown(
      [this](Controls::TControl&, EventLoop::TKey& key, EventLoop::TShiftState shift) {
        // F10 closes the menu it opened; Alt with a letter goes to the bar's menu of that key.
        if (key == EventLoop::vkF10) {
          Close();
        } else if (IsAltLetter(key, shift)) {
          OpenBarByKey(static_cast<char>(key));
        } else {
          (FBarTracker.Open() ? FBarTracker : FFormTracker).KeyDown(key);
        }
        key = EventLoop::vkNone;
      });
  Build();
}

TDesignerMenu::~TDesignerMenu() {
  FDroppedForm->SetOnKeyPress(nullptr);
  FDroppedForm->SetOnKeyDown(nullptr);
  FBarTracker.SetOnChange(nullptr);
  FFormTracker.SetOnChange(nullptr);
}

// The menus as the rows are now: a top item a menu, in the order the rows first name them.
void TDesignerMenu::Build() {
  Menus::TMenuItem& top = FBar->Items();
  Menus::TMenuItem& onForm = FFormMenu->Items();
  top.Clear();
  onForm.Clear();
  for (TMenuRow& row : FRows()) {
    Menus::TMenuItem* menu = nullptr;
    for (int i = 0; i < top.Count(); ++i) {
      if (top.Items(i).Caption().View() == row.Menu)
        menu = &top.Items(i);
    }
    if (menu == nullptr)
      menu = &top.Add(System::AnsiString(row.Menu));
    const bool enabled = !row.Enabled || row.Enabled();
    auto add = [&](Menus::TMenuItem& into) {
      Menus::TMenuItem& item =
          into.Add(System::AnsiString(row.Caption), System::AnsiString(row.Key));
      item.SetEnabled(enabled);
      item.SetOnClick([run = row.Run](System::TObject*) {
        if (run)
          run();
      });
    };
    add(*menu);
    if (row.OnForm)
      add(onForm);
  }
}

void TDesignerMenu::OpenBar() {
  FFormTracker.Close();
  FBarTracker.OpenAt(0);
}

bool TDesignerMenu::OpenBarByKey(char key) {
  const Menus::TMenuItem& top = FBar->Items();
  const char wanted = static_cast<char>(key | 0x20);
  for (int i = 0; i < top.Count(); ++i) {
    if (top.Items(i).AccessKey() == wanted) {
      FFormTracker.Close();
      FBarTracker.OpenAt(i);
      return true;
    }
  }
  return false;
}

void TDesignerMenu::OpenFormMenu(Types::TPoint place) {
  FBarTracker.Close();
  FFormPlace = place;
  FFormTracker.OpenAt(0);
}

void TDesignerMenu::Close() {
  FBarTracker.Close();
  FFormTracker.Close();
}

// The dropped menu follows the tracker: under its caption on the bar, or where the form's menu
// was asked for; once closed, the keys go back to the window that had them.
void TDesignerMenu::Show(Menus::TMenuTracker& tracker) {
  const bool bar = &tracker == &FBarTracker;
  FBarView->Invalidate();
  if (!tracker.Open()) {
    if (FDroppedForm->Visible() && !Open()) {
      FDroppedForm->Hide();
      Forms::TForm* before = FBefore;
      FBefore = nullptr;
      if (before != nullptr && before->Visible())
        Forms::Application().SetActiveForm(before);
    }
    return;
  }
  Menus::TMenuListView& list = bar ? *FBarList : *FFormList;
  FBarList->SetVisible(bar);
  FFormList->SetVisible(!bar);
  const Types::TSize extent = list.Extent();
  list.SetBounds(0, 0, extent.cx, extent.cy);
  FDroppedForm->SetBounds(0, 0, extent.cx, extent.cy);
  const TDesignMetrics metrics = TDesignMetrics::Of(Forms::Screen());
  if (bar) {
    // The bar's window's client area starts inside its frame; the list's frame starts a line
    // under the bar.
    const Controls::TWinControl* holder = Controls::TopLevelWindow(*FBarView);
    const Types::TPoint origin = holder != nullptr ? holder->ScreenPlace() : Types::TPoint{};
    FDroppedForm->PlaceOnScreen({origin.X + FBarView->ItemLeft(tracker.Dropped()),
                                 origin.Y + metrics.Insets.Top + FBarView->Height()});
  } else {
    FDroppedForm->PlaceOnScreen(FFormPlace);
  }
  list.Invalidate();
  if (!FDroppedForm->Visible()) {
    FBefore = Forms::Application().ActiveForm();
    FDroppedForm->Show();
  }
  Forms::Application().SetActiveForm(FDroppedForm.get());
}

std::vector<std::string> TDesignerMenu::Lines() const {
  std::vector<std::string> lines;
  const Menus::TMenuTracker& tracker = FBarTracker.Open() ? FBarTracker : FFormTracker;
  if (!tracker.Open())
    return lines;
  const Menus::TMenuItem& items = tracker.DroppedItems();
  for (int i = 0; i < items.Count(); ++i) {
    const Menus::TMenuItem& item = items.Items(i);
    std::string line(item.ShownCaption().View());
    if (!item.ShortCut().View().empty())
      line += " " + std::string(item.ShortCut().View());
    if (!item.Enabled())
      line += " (off)";
    if (i == tracker.Lit())
      line = "> " + line;
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace Designer
