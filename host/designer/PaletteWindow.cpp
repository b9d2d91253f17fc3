#include "PaletteWindow.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "ClassSource.hpp"
#include "WrapAtSpaces.hpp"
#include "vcl/Packages.hpp"

namespace Designer {

namespace {

constexpr int GlyphLines = 4;  // a button is at least this many lines high
constexpr int RoomLines = 15;  // what the form and the inspector keep below the palette

// The picture of a class: the bitmap resource of its name in capitals in the library the class
// that put it on the palette; none when the library has none or it cannot be read.
void LoadGlyph(Buttons::TSpeedButton& button, const TypInfo::TClassInfo& info) {
  std::string name(info.ClassName);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Graphics::TBitmap picture;
  try {
    picture.LoadFromResourceName(PaletteModule(info), name);
  } catch (const Graphics::EInvalidGraphic&) {
    return;
  }
  button.SetGlyph(&picture);
}

// A timer that calls a function of the palette's at each tick.
class TStepTimer : public ExtCtrls::TTimer {
 public:
  explicit TStepTimer(std::function<void()> step) : TTimer(nullptr), FStep(std::move(step)) {
    SetEnabled(false);
    SetOnTimer(Classes::TNotifyEvent(this, &TStepTimer::Fire));
  }

 private:
  void Fire(System::TObject*) { FStep(); }

  std::function<void()> FStep;
};

// A message in parts of at most `width` characters, broken at spaces where there are any,
// each part but a lone one followed by its place among them ("(1/3)").
std::vector<std::string> StatusParts(std::string_view text, std::size_t width) {
  if (width == 0 || text.size() <= width)
    return {std::string(text)};
  constexpr std::size_t Mark = 8;  // " (99/99)"
  const std::size_t room = width > Mark + 8 ? width - Mark : width;
  std::vector<std::string> parts = WrapAtSpaces(text, room);
  for (std::size_t i = 0; i < parts.size(); ++i)
    parts[i] += " (" + std::to_string(i + 1) + "/" + std::to_string(parts.size()) + ")";
  return parts;
}

}  // namespace

TPaletteWindow::TPaletteWindow() : FForm(std::make_unique<Forms::TForm>(nullptr)) {
  FForm->SetName("Palette");
  FForm->SetCaption("Palette");
  FTabs = new Tabs::TTabSet(FForm.get());
  FTabs->SetParent(FForm.get());
  FTabs->SetTabStop(false);  // the palette's keys are the form's own
  FTabs->SetOnChange([this](System::TObject* sender) { PageChanged(sender); });
  std::vector<System::AnsiString> names;
  for (const Classes::TPalettePage& page : Classes::PalettePages()) {
    names.push_back(page.Name);
    TPage shown{new ExtCtrls::TPanel(FForm.get()), {}};
    shown.Panel->SetParent(FForm.get());
    for (Classes::TComponentClass info : page.Classes) {
      auto* button = new Buttons::TSpeedButton(FForm.get());
      button->SetParent(shown.Panel);
      button->SetCaption(System::AnsiString(info->ClassName));
      button->SetHint(System::AnsiString(info->ClassName));
      button->SetOnClick([this](System::TObject* sender) { Clicked(sender); });
      LoadGlyph(*button, *info);
      shown.Entries.push_back({info, button});
    }
    FPages.push_back(std::move(shown));
  }
  FTabs->SetTabs(std::move(names));
  FStatus = new StdCtrls::TCustomLabel(FForm.get());
  FStatus->SetParent(FForm.get());
  FStatus->SetAutoSize(false);
  FHint = new StdCtrls::TCustomLabel(FForm.get());
  FHint->SetParent(FForm.get());
  FHint->SetAutoSize(false);
  FStatusTimer = std::make_unique<TStepTimer>([this] {
    FStatusPart = (FStatusPart + 1) % FStatusParts.size();
    ShowStatusPart();
  });
  FStatusTimer->SetInterval(StatusStepMs);
  FStatusParts = {std::string()};
  ShowPage(0);
  Choose(0, 0, false);
}

TPaletteWindow::~TPaletteWindow() = default;

void TPaletteWindow::Layout(const TDesignMetrics& metrics) {
  const int width = std::max(metrics.Screen.cx - metrics.Insets.Left - metrics.Insets.Right,
                             40 * metrics.Char.cx);
  const int buttonHeight = ButtonHeight(metrics);
  const int bar = FMenuBar != nullptr ? metrics.Line : 0;
  FForm->SetBounds(0, 0, width, bar + 3 * metrics.Line + buttonHeight);
  FForm->PlaceOnScreen({0, 0});
  if (FMenuBar != nullptr)
    FMenuBar->SetBounds(0, 0, width, metrics.Line);
  FTabs->SetBounds(0, bar, width, metrics.Line);
  FStatus->SetBounds(0, bar + metrics.Line + buttonHeight, width, metrics.Line);
  FHint->SetBounds(0, bar + 2 * metrics.Line + buttonHeight, width, metrics.Line);
  FCharWidth = metrics.Char.cx;
  SetStatus(FStatusText);
  for (TPage& page : FPages) {
    page.Panel->SetBounds(0, bar + metrics.Line, width, buttonHeight);
    int left = 0;
    for (const TEntry& entry : page.Entries) {
      Buttons::TSpeedButton& button = *entry.Button;
      // The picture's square and the margin between it and the caption.
      const int glyph = entry.Button->Glyph()->Empty() ? 0 : buttonHeight - button.Margin();
      const int caption = static_cast<int>(entry.Class->ClassName.size()) * metrics.Char.cx;
      const int buttonWidth = glyph + caption + 2 * button.Margin() + metrics.Char.cx;
      button.SetBounds(left, 0, buttonWidth, buttonHeight);
      left += buttonWidth + metrics.Char.cx;
    }
  }
}

// On a terminal the buttons are as high as their pictures at their own size: a pixel of theirs
// a cell wide and half a cell high, a cell showing two of them. Where that leaves the form and the
// inspector fewer than RoomLines lines, the pictures are as large as the screen lets them be, and
// never smaller than GlyphLines.
int TPaletteWindow::ButtonHeight(const TDesignMetrics& metrics) const {
  int tallest = 0;
  int margin = 0;
  for (const TPage& page : FPages) {
    for (const TEntry& entry : page.Entries) {
      tallest = std::max(tallest, entry.Button->Glyph()->Height());
      margin = std::max(margin, entry.Button->Margin());
    }
  }
  if (tallest == 0)
    return GlyphLines * metrics.Line;
  // On a screen of pixels the buttons are as high as the pictures, which are drawn pixel for
  // pixel.
  if (metrics.Cell.cx <= 1)
    return std::max(metrics.Line, tallest + 2 * margin);
  const int pixel = metrics.Cell.cx;
  // Above and below the buttons: the menu bar, the tabs, the status line, the hint line and the
  // room the other windows need.
  const int lines = (FMenuBar != nullptr ? 4 : 3) + RoomLines;
  const int room =
      metrics.Screen.cy - lines * metrics.Line - metrics.Insets.Top - metrics.Insets.Bottom;
  const int height = std::clamp(Types::Saturated(std::int64_t{tallest} * pixel + 2 * margin), 0,
                                std::max(room, GlyphLines * metrics.Line));
  // Whole cells, so that the windows below start on a row of their own; on a terminal the
  // margins then lie within the picture's outer cells, which show the picture.
  return TDesignMetrics::Snap(height, std::max(metrics.Cell.cy, 1));
}

const TypInfo::TClassInfo* TPaletteWindow::Chosen() const {
  if (FPage >= static_cast<int>(FPages.size()))
    return nullptr;
  const std::vector<TEntry>& entries = FPages[static_cast<std::size_t>(FPage)].Entries;
  if (FEntry >= static_cast<int>(entries.size()))
    return nullptr;
  return entries[static_cast<std::size_t>(FEntry)].Class;
}

void TPaletteWindow::SetStatus(const std::string& text) {
  FStatusText = text;
  const std::size_t width =
      FCharWidth > 0 ? static_cast<std::size_t>(FStatus->Width() / FCharWidth) : 0;
  FStatusParts = StatusParts(FStatusText, width);
  FStatusPart = 0;
  // A new message starts at its first part, with a whole step to be read.
  FStatusTimer->SetEnabled(false);
  FStatusTimer->SetEnabled(FStatusParts.size() > 1);
  ShowStatusPart();
}

void TPaletteWindow::ShowStatusPart() {
  FStatus->SetText(System::AnsiString(FStatusParts[FStatusPart]));
}

std::string TPaletteWindow::StatusShown() const {
  return std::string(FStatus->GetText().View());
}

void TPaletteWindow::SetHint(const std::string& text) {
  FHint->SetText(System::AnsiString(text));
}

void TPaletteWindow::SetMenuBar(Controls::TControl& bar) {
  FMenuBar = &bar;
  bar.SetParent(FForm.get());
}

void TPaletteWindow::Disarm() {
  FArmed = false;
}

void TPaletteWindow::ShowPage(int page) {
  if (page < 0 || page >= static_cast<int>(FPages.size()))
    return;
  FPage = page;
  FTabs->SetTabIndex(page);
  for (std::size_t i = 0; i < FPages.size(); ++i)
    FPages[i].Panel->SetVisible(static_cast<int>(i) == page);
}

void TPaletteWindow::Choose(int page, int entry, bool armed) {
  ShowPage(page);
  if (FPages.empty())
    return;
  const std::vector<TEntry>& entries = FPages[static_cast<std::size_t>(FPage)].Entries;
  if (entries.empty()) {
    FEntry = 0;
    FArmed = false;
    return;
  }
  FEntry = std::clamp(entry, 0, static_cast<int>(entries.size()) - 1);
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i].Button->SetDown(static_cast<int>(i) == FEntry);
  FArmed = armed;
  if (FOnChoose)
    FOnChoose();
}

void TPaletteWindow::Step(int step) {
  Choose(FPage, FEntry + step, false);
}

void TPaletteWindow::StepPage(int step) {
  if (FPages.empty())
    return;
  const int count = static_cast<int>(FPages.size());
  Choose(((FPage + step) % count + count) % count, 0, false);
}

// A click on a class's button chooses it for placing with a click on the form; a second click
// on it takes that back.
void TPaletteWindow::Clicked(System::TObject* Sender) {
  const std::vector<TEntry>& entries = FPages[static_cast<std::size_t>(FPage)].Entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Button == Sender) {
      const bool again = FArmed && static_cast<int>(i) == FEntry;
      Choose(FPage, static_cast<int>(i), !again);
    }
  }
}

void TPaletteWindow::PageChanged(System::TObject*) {
  Choose(FTabs->TabIndex(), 0, false);
}

}  // namespace Designer
