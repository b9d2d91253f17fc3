#pragma once
#if !defined(VCL30_LAYER_CONTROLS)
#error "vcl/Menus.hpp is of the platform's controls layer, which this code does not link"
#endif

#include <functional>
#include <memory>
#include <vector>

#include "vcl/Classes.hpp"
#include "vcl/Controls.hpp"

namespace Menus {

// One command of a menu, or a menu of its own when it holds items: a caption whose `&` marks
// the access key (`&&` shows one `&`), the text of the key that runs it elsewhere, whether it
// can be chosen now and whether it shows a check. A caption of "-" is a line between items.
class TMenuItem : public Classes::TComponent {
  VCL_CLASS_INFO

  explicit TMenuItem(Classes::TComponent* AOwner);
  ~TMenuItem() override;

  const System::AnsiString& Caption() const { return FCaption; }
  void SetCaption(const System::AnsiString& Value) { FCaption = Value; }
  // The caption as shown, without its & marks.
  System::AnsiString ShownCaption() const;
  // The access key, the character after the caption's lone `&`, in lower case; 0 for none.
  char AccessKey() const;
  // Where the access key stands in ShownCaption; -1 for none.
  int AccessKeyAt() const;
  const System::AnsiString& ShortCut() const { return FShortCut; }
  void SetShortCut(const System::AnsiString& Value) { FShortCut = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value) { FChecked = Value; }
  bool IsLine() const { return FCaption.View() == "-"; }
  // Whether the item can be chosen: enabled, and no line.
  bool Choosable() const { return FEnabled && !IsLine(); }

  void SetOnClick(Controls::TControl::TNotifyHandler handler) { FOnClick = std::move(handler); }
  // Runs the item's command when it can be chosen; whether it ran.
  bool Click();

  // The items it holds, which it owns.
  TMenuItem& Add(std::unique_ptr<TMenuItem> item);
  TMenuItem& Add(const System::AnsiString& caption, const System::AnsiString& shortCut = {});
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem& Items(int index) const { return *FItems.at(static_cast<std::size_t>(index)); }
  TMenuItem* ParentItem() const { return FParentItem; }
  // The item among these whose access key is `key` (in either case) and that can be chosen.
  TMenuItem* FindAccessKey(char key) const;

  // A number that no other live item has, by which a screen's own menu tells which was chosen.
  unsigned Command() const { return FCommand; }
  // The item of `command` here or among the items held, at any depth; null when none is.
  TMenuItem* FindCommand(unsigned command);

 private:
  System::AnsiString FCaption;
  System::AnsiString FShortCut;
  bool FEnabled = true;
  bool FChecked = false;
  Controls::TControl::TNotifyHandler FOnClick;
  std::vector<std::unique_ptr<TMenuItem>> FItems;
  TMenuItem* FParentItem = nullptr;
  unsigned FCommand;
};

// A menu: the items at its top, which it owns. OnOpen is heard before its items are shown, so
// whoever made them says which can be chosen now.
class TMenu : public Classes::TComponent {
  VCL_CLASS_INFO

  explicit TMenu(Classes::TComponent* AOwner);
  ~TMenu() override;

  TMenuItem& Items() const { return *FItems; }
  void SetOnOpen(std::function<void()> handler) { FOnOpen = std::move(handler); }
  void Opening() const {
    if (FOnOpen)
      FOnOpen();
  }

 private:
  std::unique_ptr<TMenuItem> FItems;
  std::function<void()> FOnOpen;
};

// The menu along the top of a window: its top items are the bar's menus.
class TMainMenu : public TMenu {
  VCL_CLASS_INFO
  using TMenu::TMenu;
};

// A menu that opens where it is asked, at the mouse (a right-click).
class TPopupMenu : public TMenu {
  VCL_CLASS_INFO
  using TMenu::TMenu;
};

// The way through a menu with the keys and the mouse, for a menu that the program draws itself
// (the terminal's, an X11 window's): which of the bar's menus is dropped and which of its items
// is lit. A popup menu is a bar of one menu, dropped at once.
class TMenuTracker {
 public:
  explicit TMenuTracker(const TMenu& menu) : FMenu(&menu) {}

  const TMenu& Menu() const { return *FMenu; }
  bool Open() const { return FOpen; }
  // The menu dropped (an index among the top items), and the item lit in it; -1 for none.
  int Dropped() const { return FDropped; }
  int Lit() const { return FLit; }
  // The items of the menu dropped; the top items themselves for a popup.
  const TMenuItem& DroppedItems() const;

  // Opens at the menu `index` of the bar, its first item that can be chosen lit.
  void OpenAt(int index);
  void Close();
  // The user's key while the menu is open: Left and Right the next menu, Up and Down the next
  // item, Home and End the first and last. Whether the key was the menu's.
  bool KeyDown(EventLoop::TKey key);
  // Enter chooses the lit item, Esc closes, a letter chooses the item it is the access key of.
  // The menu closes before a chosen item's command runs. Whether the key was the menu's.
  bool KeyPress(char key);
  // Lights the item `index` of the menu dropped (the mouse over it), or chooses it.
  void Light(int index);
  bool Choose(int index);

  // Hears every change of what is dropped or lit, to draw it again.
  void SetOnChange(std::function<void()> handler) { FOnChange = std::move(handler); }

 private:
  void Step(int step);
  void Changed() const;

  const TMenu* FMenu;
  bool FOpen = false;
  int FDropped = -1;
  int FLit = -1;
  std::function<void()> FOnChange;
};

// The bar of a main menu as the program draws it: the top items' captions along a line, the
// dropped one lit, each access key underlined. A click on a caption drops its menu.
class TMenuBarView : public Controls::TGraphicControl {
  VCL_CLASS_INFO

  TMenuBarView(Classes::TComponent* AOwner, TMenuTracker& tracker);
  ~TMenuBarView() override;

  // The top item under `x`, in the bar's pixels; -1 for none. Where its caption starts.
  int ItemAt(int x);
  int ItemLeft(int index);
  void MouseInput(const EventLoop::TMouseEvent& event) override;

 protected:
  void Paint() override;

 private:
  TMenuTracker& FTracker;
};

// A dropped menu as the program draws it: a line an item, the lit one in the colours of what is
// chosen, a check before a checked one, its key at the right, the ones that cannot be chosen
// grey. A click chooses, the mouse over an item lights it.
class TMenuListView : public Controls::TGraphicControl {
  VCL_CLASS_INFO

  TMenuListView(Classes::TComponent* AOwner, TMenuTracker& tracker);
  ~TMenuListView() override;

  // The size the dropped items take, in text of the view's font.
  Types::TSize Extent();
  int ItemAt(int y);
  void MouseInput(const EventLoop::TMouseEvent& event) override;

 protected:
  void Paint() override;

 private:
  int LineHeight();
  TMenuTracker& FTracker;
};

}  // namespace Menus
