#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "DesignMetrics.hpp"
#include "vcl/Buttons.hpp"
#include "vcl/ExtCtrls.hpp"
#include "vcl/Forms.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/Tabs.hpp"

namespace Designer {

// The component palette: a row of page tabs, and on the page shown one button for each class,
// with the class's palette picture (the bitmap named after the class in capitals, taken from
// the library the class came from) and its name beside it. One class is chosen at a time; a
// click on its button also makes it the one that a click on the form places. Under the buttons,
// the designer's status line, and under it the line of hints for the keys of the window that has
// them, which no status message takes the place of.
class TPaletteWindow {
 public:
  TPaletteWindow();
  ~TPaletteWindow();

  Forms::TForm& Form() { return *FForm; }
  void Layout(const TDesignMetrics& metrics);

  // The class chosen, null when the palette has none.
  const TypInfo::TClassInfo* Chosen() const;
  // Whether a click on the form places the chosen class.
  bool Armed() const { return FArmed; }
  void Disarm();
  // Chooses the class `step` places on along the page (Left and Right).
  void Step(int step);
  // Shows the page `step` pages on.
  void StepPage(int step);

  // The designer's status line, along the palette's foot. A message longer than the line is
  // shown a line's width at a time, the next part every StatusStepMs, over and over, each
  // part marked with which of how many it is.
  static constexpr unsigned StatusStepMs = 2500;
  void SetStatus(const std::string& text);
  // What the status line shows now.
  std::string StatusShown() const;
  // The line of hints, under the status line.
  void SetHint(const std::string& text);

  // The menu bar, along the palette's top line, above the tabs.
  void SetMenuBar(Controls::TControl& bar);

  // Hears that a class was chosen by a click (armed) or by the keys.
  void SetOnChoose(std::function<void()> handler) { FOnChoose = std::move(handler); }

 private:
  struct TEntry {
    const TypInfo::TClassInfo* Class;
    Buttons::TSpeedButton* Button;
  };
  struct TPage {
    ExtCtrls::TPanel* Panel;
    std::vector<TEntry> Entries;
  };
  int ButtonHeight(const TDesignMetrics& metrics) const;
  void ShowPage(int page);
  void Choose(int page, int entry, bool armed);
  void Clicked(System::TObject* Sender);
  void PageChanged(System::TObject* Sender);
  void ShowStatusPart();

  std::unique_ptr<Forms::TForm> FForm;
  Tabs::TTabSet* FTabs;
  Controls::TControl* FMenuBar = nullptr;
  StdCtrls::TCustomLabel* FStatus;
  StdCtrls::TCustomLabel* FHint;
  std::string FStatusText;
  std::vector<std::string> FStatusParts;
  std::size_t FStatusPart = 0;
  int FCharWidth = 0;
  std::unique_ptr<ExtCtrls::TTimer> FStatusTimer;
  std::vector<TPage> FPages;
  int FPage = 0;
  int FEntry = 0;
  bool FArmed = false;
  std::function<void()> FOnChoose;
};

}  // namespace Designer
