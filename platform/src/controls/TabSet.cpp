/*
 * Shows a row of tabs with at most one chosen. Clicks and arrow keys go through Choose, which sets
 * the index and tells the handler; SetTabIndex and SetTabs change it without a call. Tab positions
 * are not stored: TabAt and Paint both add up the label widths from the left, so they have to
 * measure the same text.
 */
#include "vcl/Tabs.hpp"

namespace Tabs {

constinit const TypInfo::TPropInfo TTabSet::Published[] = {
    TypInfo::Property<&TTabSet::FTabIndex, &TTabSet::SetTabIndex>("TabIndex",
                                                                  TypInfo::DefaultOrdinal(-1)),
};
constinit const TypInfo::TClassInfo TTabSet::ClassInfo{
    "TTabSet", "Tabs", &Controls::TWinControl::ClassInfo, TypInfo::ConstructComponent<TTabSet>,
    Published};

TTabSet::TTabSet(Classes::TComponent* AOwner) : TWinControl(AOwner) {
  FCanvas = new Graphics::TCanvas;
  SetTabStop(true);
  SetBounds(0, 0, 185, 21);
}

TTabSet::~TTabSet() = default;

void TTabSet::SetTabs(std::vector<System::AnsiString> tabs) {
  FTabs = std::move(tabs);
  // An index past the new end falls back to the first tab, or to -1 when there are none. One still
  // in range stays, though it may now name another tab.
  if (FTabIndex >= static_cast<int>(FTabs.size()))
    FTabIndex = FTabs.empty() ? -1 : 0;
  Invalidate();
}

void TTabSet::SetTabIndex(int Value) {
  if (Value < 0 || Value >= static_cast<int>(FTabs.size()))
    Value = -1;
  if (Value == FTabIndex)
    return;
  FTabIndex = Value;
  Invalidate();
}

void TTabSet::Choose(int index) {
  // Choosing the tab already chosen does nothing, so the handler hears of real changes alone. An
  // index of -1, as TabAt gives beside the tabs, is ignored too and does not clear the choice.
  if (index < 0 || index >= static_cast<int>(FTabs.size()) || index == FTabIndex)
    return;
  SetTabIndex(index);
  if (FOnChange)
    FOnChange(this);
}

System::AnsiString TTabSet::Label(const System::AnsiString& tab) {
  System::AnsiString label = " ";
  label += tab.View();
  label += " ";
  return label;
}

int TTabSet::TabAt(int x) {
  int left = 0;
  for (std::size_t i = 0; i < FTabs.size(); ++i) {
    const int right =
        left + Graphics::ScreenSurface().TextExtent(Label(FTabs[i]), Font()->Data()).cx;
    // With tabs 30 and 40 wide, x = 30 falls in the second, and 70 or more is past the end.
    if (x >= left && x < right)
      return static_cast<int>(i);
    left = right;
  }
  return -1;
}

void TTabSet::MouseInput(const EventLoop::TMouseEvent& event) {
  TWinControl::MouseInput(event);
  if (event.Action == EventLoop::TMouseAction::Down &&
      event.Button == EventLoop::TMouseButton::mbLeft)
    Choose(TabAt(event.X));
}

void TTabSet::KeyDown(EventLoop::TKey& key, EventLoop::TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  // The choice does not wrap. At either end the key keeps its value, so the caller can still use
  // it.
  if (key == EventLoop::vkLeft && FTabIndex > 0) {
    Choose(FTabIndex - 1);
    key = EventLoop::vkNone;
  } else if (key == EventLoop::vkRight && FTabIndex + 1 < static_cast<int>(FTabs.size())) {
    Choose(FTabIndex + 1);
    key = EventLoop::vkNone;
  }
}

void TTabSet::Paint() {
  Graphics::TCanvas& canvas = *FCanvas;
  canvas.SetBrushColor(Color());
  canvas.FillRect(GetClientRect());
  int x = 0;
  for (std::size_t i = 0; i < FTabs.size(); ++i) {
    // Undoes the bold, underline and colour that the chosen tab leaves in the canvas font. The
    // label is measured before those are set, so its width matches what TabAt works out.
    canvas.Font()->Assign(Font());
    const System::AnsiString label = Label(FTabs[i]);
    const Types::TSize size = canvas.TextExtent(label);
    if (static_cast<int>(i) == FTabIndex) {
      // The chosen tab stands out; with the keys, in the colours of what is chosen.
      canvas.SetBrushColor(Focused() ? Graphics::clHighlight : Graphics::clWindow);
      canvas.FillRect({x, 0, x + size.cx, size.cy});
      canvas.Font()->SetStyle({Graphics::TFontStyle::fsBold, Graphics::TFontStyle::fsUnderline});
      if (Focused())
        canvas.Font()->SetColor(Graphics::clHighlightText);
    }
    canvas.TextOut(x, 0, label);
    x += size.cx;
  }
}

}  // namespace Tabs
