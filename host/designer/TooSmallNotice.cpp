/*
 * Puts a form of plain text lines on the screen in place of the designer. Show stores the metrics
 * and builds the notice, Say replaces the message beneath it, and both call Compose, which wraps
 * the two texts and lays them out on labels. Compose works from the stored metrics, so Show has to
 * come before Say.
 */
#include "TooSmallNotice.hpp"

#include <algorithm>
#include <string_view>

#include "WrapAtSpaces.hpp"

namespace Designer {

namespace {

std::string Size(Types::TSize size) {
  return std::to_string(size.cx) + " x " + std::to_string(size.cy);
}

}  // namespace

TTooSmallNotice::TTooSmallNotice() : FForm(std::make_unique<Forms::TForm>(nullptr)) {
  FForm->SetName("TooSmall");
  FForm->SetCaption("Designer");
}

TTooSmallNotice::~TTooSmallNotice() = default;

void TTooSmallNotice::Show(const TDesignMetrics& metrics, Types::TSize need, Types::TSize has) {
  FMetrics = metrics;
  FNotice = "the designer needs a screen of at least " + Size(need) + " characters; this one is " +
            Size(has) + ". Make it larger, or Ctrl-Q quits.";
  // A message from an earlier showing would otherwise appear under the new notice.
  FMessage.clear();
  Compose();
  FForm->Show();
  Forms::Application().SetActiveForm(FForm.get());
}

void TTooSmallNotice::Say(const std::string& message) {
  FMessage = message;
  Compose();
}

// The notice and the message under it, each wrapped to the screen's width.
void TTooSmallNotice::Compose() {
  const TDesignMetrics& metrics = FMetrics;
  const int width =
      std::max(metrics.Screen.cx - metrics.Insets.Left - metrics.Insets.Right, metrics.Char.cx);
  const int height =
      std::max(metrics.Screen.cy - metrics.Insets.Top - metrics.Insets.Bottom, metrics.Line);
  // Whole characters only: a width of 300 with characters 8 wide gives 37 columns.
  const auto columns = static_cast<std::size_t>(std::max(width / metrics.Char.cx, 1));
  std::vector<std::string> lines = WrapAtSpaces(FNotice, columns);
  for (std::string& line : WrapAtSpaces(FMessage, columns)) lines.push_back(std::move(line));
  // Labels are reused: the list grows to the longest text so far, and those beyond the current
  // lines are hidden below, which is why Lines() skips hidden ones.
  while (FLines.size() < lines.size()) {
    auto* line = new StdCtrls::TCustomLabel(FForm.get());
    line->SetParent(FForm.get());
    line->SetAutoSize(false);
    FLines.push_back(line);
  }
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    StdCtrls::TCustomLabel& line = *FLines[i];
    line.SetVisible(i < lines.size());
    if (i < lines.size()) {
      line.SetText(System::AnsiString(lines[i]));
      line.SetBounds(0, static_cast<int>(i) * metrics.Line, width, metrics.Line);
    }
  }
  FForm->SetBounds(0, 0, width, height);
  FForm->PlaceOnScreen({0, 0});
}

void TTooSmallNotice::Hide() {
  FForm->Hide();
}

std::vector<std::string> TTooSmallNotice::Lines() const {
  std::vector<std::string> lines;
  for (const StdCtrls::TCustomLabel* line : FLines) {
    if (line->Visible())
      lines.emplace_back(line->GetText().View());
  }
  return lines;
}

}  // namespace Designer
