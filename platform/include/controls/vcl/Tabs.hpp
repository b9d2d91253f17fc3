#pragma once
#if !defined(VCL30_LAYER_CONTROLS)
#error "vcl/Tabs.hpp is of the platform's controls layer, which this code does not link"
#endif

#include <vector>

#include "vcl/Controls.hpp"

namespace Tabs {

// A row of tabs, one chosen: a click on a tab, or Left and Right while the row has the keys,
// chooses another and calls OnChange.
class TTabSet : public Controls::TWinControl {
  VCL_CLASS_INFO

  explicit TTabSet(Classes::TComponent* AOwner);
  ~TTabSet() override;

  const std::vector<System::AnsiString>& Tabs() const { return FTabs; }
  void SetTabs(std::vector<System::AnsiString> tabs);
  // The chosen tab, -1 for none; a number outside the tabs chooses none.
  int TabIndex() const { return FTabIndex; }
  void SetTabIndex(int Value);
  void SetOnChange(TNotifyHandler handler) { FOnChange = std::move(handler); }

  // The tab under `x`, in the row's pixels; -1 when there is none.
  int TabAt(int x);

  void MouseInput(const EventLoop::TMouseEvent& event) override;
  void KeyDown(EventLoop::TKey& key, EventLoop::TShiftState shift) override;

 protected:
  void Paint() override;

 private:
  static const TypInfo::TPropInfo Published[];
  // The tab's text as the row shows it, with a space on either side.
  static System::AnsiString Label(const System::AnsiString& tab);
  void Choose(int index);

  std::vector<System::AnsiString> FTabs;
  int FTabIndex = -1;
  TNotifyHandler FOnChange;
};

}  // namespace Tabs
