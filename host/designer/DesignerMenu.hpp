#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesignMetrics.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Menus.hpp"

namespace Designer {

// Alt with a letter, as the screens give it: the key of the capital letter, with Alt held.
bool IsAltLetter(EventLoop::TKey key, EventLoop::TShiftState shift);

// One command of the designer's menus: the menu it is in, its caption (`&` before the access
// key), the key that runs it elsewhere, what it runs, whether it can run now (none: always), and
// whether the right-click menu of the form has it too.
struct TMenuRow {
  std::string Menu;
  std::string Caption;
  std::string Key;
  std::function<void()> Run;
  std::function<bool()> Enabled;
  bool OnForm = false;
};

// The designer's menus as it draws them: the bar along the top of the palette and the menu
// dropped from it, a window over the others with the keys while it is open; and the menu of the
// form's commands that a right-click opens. The rows are asked for again each time a menu opens,
// so what can run and the recent files are those of that moment.
class TDesignerMenu {
 public:
  using TRows = std::function<std::vector<TMenuRow>()>;
  explicit TDesignerMenu(TRows rows);
  ~TDesignerMenu();

  Menus::TMainMenu& Bar() { return *FBar; }
  Menus::TPopupMenu& FormMenu() { return *FFormMenu; }
  Menus::TMenuBarView& BarView() { return *FBarView; }
  Forms::TForm& Dropped() { return *FDroppedForm; }
  bool Open() const { return FBarTracker.Open() || FFormTracker.Open(); }

  // F10: the bar's first menu dropped. The right-click: the form's menu at `place` on the
  // screen.
  void OpenBar();
  // Alt with a letter: the bar's menu whose access key it is dropped; whether one is.
  bool OpenBarByKey(char key);
  void OpenFormMenu(Types::TPoint place);
  void Close();
  // The menu shown, a line an item: its caption, its key, and `(off)` for one that cannot run.
  std::vector<std::string> Lines() const;

 private:
  void Build();
  void Show(Menus::TMenuTracker& tracker);

  TRows FRows;
  std::unique_ptr<Menus::TMainMenu> FBar;
  std::unique_ptr<Menus::TPopupMenu> FFormMenu;
  Menus::TMenuTracker FBarTracker;
  Menus::TMenuTracker FFormTracker;
  std::unique_ptr<Menus::TMenuBarView> FBarView;  // stands on the palette, which shows it
  std::unique_ptr<Forms::TForm> FDroppedForm;
  Menus::TMenuListView* FBarList;
  Menus::TMenuListView* FFormList;
  Types::TPoint FFormPlace;
  Forms::TForm* FBefore = nullptr;  // the window that had the keys before the menu opened
};

}  // namespace Designer
