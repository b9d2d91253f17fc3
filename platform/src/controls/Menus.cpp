/*
 * Holds a tree of menu items and lets the user walk it in a menu drawn by the program. A TMenu
 * owns a root item whose children are the bar's menus or the popup's lines. TMenuTracker keeps the
 * state of the walk, which menu is dropped and which line is lit, and tells its listener when that
 * changes. The bar view and the list view hold no such state: they turn mouse events into tracker
 * calls and paint what the tracker reports. A chosen item is clicked after the tracker has closed.
 */
#include "vcl/Menus.hpp"

#include <algorithm>
#include <atomic>

namespace Menus {

constinit const TypInfo::TClassInfo TMenuItem::ClassInfo{
    "TMenuItem", "Menus", &TComponent::ClassInfo, TypInfo::ConstructComponent<TMenuItem>};
constinit const TypInfo::TClassInfo TMenu::ClassInfo{"TMenu", "Menus", &TComponent::ClassInfo,
                                                     TypInfo::ConstructComponent<TMenu>};
constinit const TypInfo::TClassInfo TMainMenu::ClassInfo{"TMainMenu", "Menus", &TMenu::ClassInfo,
                                                         TypInfo::ConstructComponent<TMainMenu>};
constinit const TypInfo::TClassInfo TPopupMenu::ClassInfo{"TPopupMenu", "Menus", &TMenu::ClassInfo,
                                                          TypInfo::ConstructComponent<TPopupMenu>};
// Neither view has a construct function here: their constructors need a tracker besides the owner.
constinit const TypInfo::TClassInfo TMenuBarView::ClassInfo{
    "TMenuBarView", "Menus", &Controls::TGraphicControl::ClassInfo, nullptr};
constinit const TypInfo::TClassInfo TMenuListView::ClassInfo{
    "TMenuListView", "Menus", &Controls::TGraphicControl::ClassInfo, nullptr};

namespace {

char LowerKey(char key) {
  // Folds the ASCII capitals and leaves other characters as they are, so the result does not
  // depend on the locale.
  return key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 'a') : key;
}

// Numbers for the screens' own menus, which name a command by a 16-bit number (Windows's
// WM_COMMAND): from 1, wrapping past the last; a menu holds far fewer items than that.
unsigned NextCommand() {
  static std::atomic<unsigned> next{0};
  // The numbers run from 1 to 65520, so 0 is not given out: a count of 65519 gives 65520, and
  // 65520 gives 1 again. The counter is atomic, so items made on different threads do not draw the
  // same count.
  return next.fetch_add(1) % 0xFFF0u + 1;
}

// Where a caption's lone `&` puts the access key: the index, in the shown caption, of the
// character after it.
int AccessIndex(std::string_view caption) {
  // `shown` counts characters as displayed, `i` as stored. In `A&&B&C` the pair counts as one, so
  // the lone `&` is met with shown at 3, and `C` is at index 3 of the shown `A&BC`. A `&` at the
  // very end marks nothing and gives -1.
  int shown = 0;
  for (std::size_t i = 0; i < caption.size(); ++i, ++shown) {
    if (caption[i] != '&')
      continue;
    if (i + 1 < caption.size() && caption[i + 1] != '&')
      return shown;
    ++i;  // `&&` is one `&` shown
  }
  return -1;
}

}  // namespace

TMenuItem::TMenuItem(Classes::TComponent* AOwner) : TComponent(AOwner), FCommand(NextCommand()) {}

TMenuItem::~TMenuItem() = default;

System::AnsiString TMenuItem::ShownCaption() const {
  const std::string_view caption = FCaption.View();
  std::string shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // Drops the same ampersands that AccessIndex skips; if the two differed, the access key index
    // would point at the wrong character. A `&` at the very end has nothing to mark and stays
    // visible.
    if (caption[i] == '&' && i + 1 < caption.size())
      ++i;
    shown += caption[i];
  }
  return System::AnsiString(shown);
}

int TMenuItem::AccessKeyAt() const {
  return AccessIndex(FCaption.View());
}

char TMenuItem::AccessKey() const {
  const int at = AccessKeyAt();
  return at < 0 ? '\0' : LowerKey(ShownCaption().View()[static_cast<std::size_t>(at)]);
}

bool TMenuItem::Click() {
  if (!Choosable())
    return false;
  if (FOnClick)
    FOnClick(this);
  // True says that the item could be chosen, not that a handler was there to run.
  return true;
}

// Takes ownership; the item must not be null. The returned reference outlasts later additions,
// because the list moves pointers and not the items, but it ends with Clear.
TMenuItem& TMenuItem::Add(std::unique_ptr<TMenuItem> item) {
  item->FParentItem = this;
  FItems.push_back(std::move(item));
  return *FItems.back();
}

TMenuItem& TMenuItem::Add(const System::AnsiString& caption, const System::AnsiString& shortCut) {
  // Made without an owner, since the list of its parent item is what deletes it.
  auto item = std::make_unique<TMenuItem>(nullptr);
  item->SetCaption(caption);
  item->SetShortCut(shortCut);
  return Add(std::move(item));
}

void TMenuItem::Clear() {
  FItems.clear();
}

TMenuItem* TMenuItem::FindAccessKey(char key) const {
  const char wanted = LowerKey(key);
  for (const std::unique_ptr<TMenuItem>& item : FItems) {
    // Items without an access key report '\0', so a '\0' typed must not match them. The search
    // covers the direct children, and the first that can be chosen wins.
    if (wanted != '\0' && item->AccessKey() == wanted && item->Choosable())
      return item.get();
  }
  return nullptr;
}

TMenuItem* TMenuItem::FindCommand(unsigned command) {
  // Searches depth first, this item included, and gives null when no item in the tree has the
  // number.
  if (command == FCommand)
    return this;
  for (const std::unique_ptr<TMenuItem>& item : FItems) {
    if (TMenuItem* found = item->FindCommand(command))
      return found;
  }
  return nullptr;
}

TMenu::TMenu(Classes::TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {}

TMenu::~TMenu() = default;

// --- The way through a drawn menu.

const TMenuItem& TMenuTracker::DroppedItems() const {
  const TMenuItem& top = FMenu->Items();
  // A popup's lines are the root's own children, a bar's are those of the dropped menu. With
  // nothing dropped the root is returned, so callers compare the address with the root to learn
  // whether they are inside one of the bar's menus.
  if (dynamic_cast<const TPopupMenu*>(FMenu) != nullptr || FDropped < 0 || FDropped >= top.Count())
    return top;
  return top.Items(FDropped);
}

void TMenuTracker::Changed() const {
  if (FOnChange)
    FOnChange();
}

void TMenuTracker::OpenAt(int index) {
  const int count = FMenu->Items().Count();
  if (count == 0)
    return;
  // Moving along the bar calls OpenAt again while the menu is open, and Opening must not be
  // repeated for that.
  if (!FOpen)
    FMenu->Opening();
  FOpen = true;
  FDropped = std::clamp(index, 0, count - 1);
  // From -1 a step forward looks at item 0 first, so the first item that can be chosen is lit.
  FLit = -1;
  Step(1);
  Changed();
}

void TMenuTracker::Close() {
  if (!FOpen)
    return;
  FOpen = false;
  FDropped = -1;
  FLit = -1;
  Changed();
}

// The next item along that can be chosen, wrapping; none lit when none can.
void TMenuTracker::Step(int step) {
  const TMenuItem& items = DroppedItems();
  const int count = items.Count();
  int at = FLit;
  for (int tried = 0; tried < count; ++tried) {
    // The double remainder keeps the index in range both ways: with 4 items, 3 forward gives 0,
    // and 0 back gives -1, then 3. After a full round the search ends where it began, so a lone
    // choosable item stays lit.
    at = ((at + step) % count + count) % count;
    if (at < 0)
      at = 0;
    if (items.Items(at).Choosable()) {
      FLit = at;
      return;
    }
  }
  FLit = -1;
}

bool TMenuTracker::KeyDown(EventLoop::TKey key) {
  if (!FOpen)
    return false;
  const int menus = FMenu->Items().Count();
  switch (key) {
    case EventLoop::vkLeft:
    case EventLoop::vkRight:
      // In a popup, or with nothing dropped, the key is swallowed without effect. Past this test a
      // menu is dropped, so the count divided by is at least 1. With 3 menus, left from the first
      // gives (-1 % 3 + 3) % 3 = 2, the last.
      if (&DroppedItems() != &FMenu->Items())
        OpenAt(((FDropped + (key == EventLoop::vkLeft ? -1 : 1)) % menus + menus) % menus);
      return true;
    case EventLoop::vkUp:
    case EventLoop::vkDown:
      Step(key == EventLoop::vkUp ? -1 : 1);
      Changed();
      return true;
    case EventLoop::vkHome:
    case EventLoop::vkEnd:
      // End starts from 0 because one step back from there wraps to the last item; from -1 it
      // would land on the last but one.
      FLit = key == EventLoop::vkHome ? -1 : 0;
      Step(key == EventLoop::vkHome ? 1 : -1);
      Changed();
      return true;
    default:
      return true;  // an open menu has the keys: nothing else happens under it
  }
}

bool TMenuTracker::KeyPress(char key) {
  if (!FOpen)
    return false;
  if (key == '\x1b') {
    Close();
  } else if (key == '\r' || key == '\n') {
    // With nothing lit this passes -1, which Choose refuses, and the menu stays open.
    Choose(FLit);
  } else if (TMenuItem* item = DroppedItems().FindAccessKey(key)) {
    Close();
    item->Click();
  } else if (&DroppedItems() != &FMenu->Items()) {
    // The access key of another of the bar's menus drops that one.
    const TMenuItem& top = FMenu->Items();
    for (int i = 0; i < top.Count(); ++i) {
      if (key != '\0' && top.Items(i).AccessKey() == LowerKey(key))
        OpenAt(i);
    }
  }
  return true;
}

void TMenuTracker::Light(int index) {
  const TMenuItem& items = DroppedItems();
  // A line that cannot be chosen counts as no line. Listeners hear of a real change alone, so
  // moving the mouse within one line causes no repaint.
  const int lit =
      index >= 0 && index < items.Count() && items.Items(index).Choosable() ? index : -1;
  if (lit == FLit)
    return;
  FLit = lit;
  Changed();
}

bool TMenuTracker::Choose(int index) {
  const TMenuItem& items = DroppedItems();
  if (index < 0 || index >= items.Count() || !items.Items(index).Choosable())
    return false;
  // The item is taken before Close, which resets the dropped index that DroppedItems goes by.
  // Closing comes before the click so that the handler finds the menu already shut and may open it
  // anew.
  TMenuItem& item = items.Items(index);
  Close();
  return item.Click();
}

// --- The drawn bar.

namespace {

// A caption with the access key underlined, from (x, y); returns its width.
int DrawCaption(Graphics::TCanvas& canvas, int x, int y, const TMenuItem& item) {
  const System::AnsiString shown = item.ShownCaption();
  const std::string_view text = shown.View();
  canvas.TextOut(x, y, text);
  // The access character is drawn a second time, underlined, over the plain text at the width of
  // what precedes it. The style is put back afterwards, so the caller's font and the width
  // returned are those of the plain caption.
  const int at = item.AccessKeyAt();
  if (at >= 0) {
    const int before = canvas.TextExtent(text.substr(0, static_cast<std::size_t>(at))).cx;
    const Graphics::TFontStyles style = canvas.Font()->Style();
    constexpr auto Underline = 1u << static_cast<unsigned>(Graphics::TFontStyle::fsUnderline);
    canvas.Font()->SetStyle(Graphics::TFontStyles::FromBits(style.Bits() | Underline));
    canvas.TextOut(x + before, y, text.substr(static_cast<std::size_t>(at), 1));
    canvas.Font()->SetStyle(style);
  }
  return canvas.TextExtent(text).cx;
}

// The caption of a top item as the bar shows it, with a space on either side.
std::string BarLabel(const TMenuItem& item) {
  // Hit testing and painting both measure this text, which keeps the clicks in line with what is
  // drawn.
  return " " + std::string(item.ShownCaption().View()) + " ";
}

}  // namespace

TMenuBarView::TMenuBarView(Classes::TComponent* AOwner, TMenuTracker& tracker)
    : TGraphicControl(AOwner), FTracker(tracker) {}

TMenuBarView::~TMenuBarView() = default;

int TMenuBarView::ItemLeft(int index) {
  const TMenuItem& top = FTracker.Menu().Items();
  int left = 0;
  // An index equal to the count gives the right edge of the last item, which ItemAt relies on.
  for (int i = 0; i < index && i < top.Count(); ++i)
    left += Graphics::ScreenSurface().TextExtent(BarLabel(top.Items(i)), Font()->Data()).cx;
  return left;
}

int TMenuBarView::ItemAt(int x) {
  const TMenuItem& top = FTracker.Menu().Items();
  for (int i = 0; i < top.Count(); ++i) {
    if (x >= ItemLeft(i) && x < ItemLeft(i + 1))
      return i;
  }
  return -1;
}

void TMenuBarView::MouseInput(const EventLoop::TMouseEvent& event) {
  TGraphicControl::MouseInput(event);
  if (event.Action != EventLoop::TMouseAction::Down ||
      event.Button != EventLoop::TMouseButton::mbLeft)
    return;
  const int at = ItemAt(event.X);
  // A click on the menu dropped closes it, as on every desktop.
  if (at < 0 || (FTracker.Open() && FTracker.Dropped() == at))
    FTracker.Close();
  else
    FTracker.OpenAt(at);
}

void TMenuBarView::Paint() {
  Graphics::TCanvas& canvas = *Canvas();
  canvas.SetBrushColor(Color());
  canvas.FillRect(GetClientRect());
  const TMenuItem& top = FTracker.Menu().Items();
  int x = 0;
  for (int i = 0; i < top.Count(); ++i) {
    // Set anew for each item, since the dropped one leaves its highlight colour in the canvas
    // font.
    canvas.Font()->Assign(Font());
    const std::string label = BarLabel(top.Items(i));
    const Types::TSize size = canvas.TextExtent(label);
    if (FTracker.Open() && FTracker.Dropped() == i) {
      canvas.SetBrushColor(Graphics::clHighlight);
      canvas.FillRect({x, 0, x + size.cx, size.cy});
      canvas.Font()->SetColor(Graphics::clHighlightText);
    }
    canvas.TextOut(x, 0, " ");
    DrawCaption(canvas, x + canvas.TextExtent(" ").cx, 0, top.Items(i));
    canvas.SetBrushColor(Color());
    x += size.cx;
  }
}

// --- The drawn list.

TMenuListView::TMenuListView(Classes::TComponent* AOwner, TMenuTracker& tracker)
    : TGraphicControl(AOwner), FTracker(tracker) {}

TMenuListView::~TMenuListView() = default;

int TMenuListView::LineHeight() {
  // At least 1, because ItemAt divides by it.
  return std::max(Graphics::ScreenSurface().TextExtent("Mg", Font()->Data()).cy, 1);
}

Types::TSize TMenuListView::Extent() {
  const TMenuItem& items = FTracker.DroppedItems();
  Graphics::TSurface& screen = Graphics::ScreenSurface();
  int captions = 0;
  int keys = 0;
  for (int i = 0; i < items.Count(); ++i) {
    const TMenuItem& item = items.Items(i);
    captions = std::max(captions, screen.TextExtent(item.ShownCaption().View(), Font()->Data()).cx);
    keys = std::max(keys, screen.TextExtent(item.ShortCut().View(), Font()->Data()).cx);
  }
  // Room for the check before the caption and a gap before the key, each a few characters.
  const int gap = screen.TextExtent("   ", Font()->Data()).cx;
  // With a gap of 24, captions up to 50, keys up to 40 and a space of 8, the width is 24 + 50 + 24
  // + 40 + 8 = 146.
  return {gap + captions + gap + keys + screen.TextExtent(" ", Font()->Data()).cx,
          items.Count() * LineHeight()};
}

int TMenuListView::ItemAt(int y) {
  const int line = y / LineHeight();
  return y >= 0 && line < FTracker.DroppedItems().Count() ? line : -1;
}

void TMenuListView::MouseInput(const EventLoop::TMouseEvent& event) {
  TGraphicControl::MouseInput(event);
  const int at = ItemAt(event.Y);
  if (event.Action == EventLoop::TMouseAction::Move)
    FTracker.Light(at);
  else if (event.Action == EventLoop::TMouseAction::Up &&
           event.Button == EventLoop::TMouseButton::mbLeft)
    FTracker.Choose(at);
}

void TMenuListView::Paint() {
  Graphics::TCanvas& canvas = *Canvas();
  canvas.SetBrushColor(Graphics::clWindow);
  canvas.FillRect(GetClientRect());
  const TMenuItem& items = FTracker.DroppedItems();
  const int line = LineHeight();
  const int width = Width();
  const int gap = canvas.TextExtent("   ").cx;
  for (int i = 0; i < items.Count(); ++i) {
    const TMenuItem& item = items.Items(i);
    const int y = i * line;
    canvas.Font()->Assign(Font());
    if (item.IsLine()) {
      // At least 1, so that the division below holds for a font that measures nothing.
      const int dash = std::max(canvas.TextExtent("-").cx, 1);
      canvas.Font()->SetColor(Graphics::clGray);
      canvas.TextOut(0, y, std::string(static_cast<std::size_t>(width / dash), '-'));
      continue;
    }
    canvas.SetBrushColor(Graphics::clWindow);
    if (i == FTracker.Lit()) {
      canvas.SetBrushColor(Graphics::clHighlight);
      canvas.FillRect({0, y, width, y + line});
      canvas.Font()->SetColor(Graphics::clHighlightText);
    } else if (!item.Enabled()) {
      canvas.Font()->SetColor(Graphics::clGray);
    }
    if (item.Checked())
      canvas.TextOut(0, y, " * ");
    DrawCaption(canvas, gap, y, item);
    const std::string_view key = item.ShortCut().View();
    // Keys end one space short of the right edge, matching Extent: with its width of 146, a key 40
    // wide starts at 146 - 40 - 8 = 98.
    canvas.TextOut(width - canvas.TextExtent(key).cx - canvas.TextExtent(" ").cx, y, key);
  }
}

}  // namespace Menus
