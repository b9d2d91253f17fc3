/*
 * Shows the form and the named components under it as an indented tree, and turns keys and clicks
 * on its rows into selections in the session. Refresh gathers the tree and rewrites the grid only
 * when Shown finds a difference; FItems then holds the component of each grid row, index for
 * index. Choose goes the other way, from a row through FItems to the session. The height asked for
 * by WantedRows follows from the last Refresh that filled the rows.
 */
#include "ObjectListWindow.hpp"

#include <algorithm>

namespace Designer {

namespace {

constexpr int NameColumnChars = 18;

using TItem = TObjectItem;

// The components a component owns, each followed by those it owns in turn.
void Gather(Classes::TComponent& owner, int depth, std::vector<TItem>& into) {
  for (Classes::TComponent* owned : owner.Components()) {
    // An unnamed component is left out together with all it owns, as the recursion below is
    // skipped too.
    if (owned == nullptr || owned->Name().IsEmpty())
      continue;
    into.push_back({owned, depth});
    Gather(*owned, depth + 1, into);
  }
}

// Two spaces a level: a component OK at depth 2 gives four spaces and then OK. IsNameCell has to
// follow the same form.
std::string NameCell(const TItem& item) {
  return std::string(static_cast<std::size_t>(2 * item.Depth), ' ') +
         std::string(item.Component->Name().View());
}

// Whether `cell` is the name cell of `item`, without making that cell.
bool IsNameCell(std::string_view cell, const TItem& item) {
  const auto indent = static_cast<std::size_t>(2 * item.Depth);
  // The length is tested first because substr throws when the indent lies beyond the end of the
  // cell.
  return cell.size() >= indent &&
         cell.substr(0, indent).find_first_not_of(' ') == std::string_view::npos &&
         cell.substr(indent) == item.Component->Name().View();
}

}  // namespace

TObjectListWindow::TObjectListWindow(TDesignSession& session)
    : FSession(session), FForm(std::make_unique<Forms::TForm>(nullptr)) {
  FForm->SetName("ObjectList");
  FForm->SetCaption("Objects");
  FGrid = new Grids::TStringGrid(FForm.get());
  FGrid->SetParent(FForm.get());
  FGrid->SetOnKeyPress([this](Controls::TControl&, char& key) {
    if (key == '\r' || key == '\n') {
      key = 0;
      Choose(FGrid->Row());
    } else if (key == ' ') {
      key = 0;
      Choose(FGrid->Row(), true);
    }
  });
  FGrid->SetOnKeyDown([this](Controls::TControl&, EventLoop::TKey& key, EventLoop::TShiftState) {
    // The shift state is not looked at: any vkReturn that gets here counts as the shifted one,
    // while plain Enter is handled as a character in the key press handler above.
    if (key == EventLoop::vkReturn) {  // Enter with Shift held
      key = EventLoop::vkNone;
      Choose(FGrid->Row(), true);
    }
  });
  FGrid->SetOnMouse([this](Controls::TControl&, const EventLoop::TMouseEvent& event) {
    if (event.Action == EventLoop::TMouseAction::Down &&
        event.Button == EventLoop::TMouseButton::mbLeft && FGrid->RowAt(event.Y) >= 0)
      Choose(FGrid->RowAt(event.Y), (event.Shift & EventLoop::ssShift) != 0);
  });
  FForm->SetActiveControl(FGrid);
}

TObjectListWindow::~TObjectListWindow() = default;

void TObjectListWindow::Layout(const TDesignMetrics& metrics, Types::TPoint place, int width,
                               int rows) {
  const int height = rows * metrics.Line;
  FForm->SetBounds(0, 0, width, height);
  FForm->PlaceOnScreen(place);
  FGrid->SetBounds(0, 0, width, height);
  FGrid->SetDefaultRowHeight(metrics.Line);
  FGrid->SetColWidth(0, NameColumnChars * metrics.Char.cx);
}

void TObjectListWindow::Refresh() {
  // A change of the components' other properties (a move) leaves the rows as they are.
  if (FShownVersion == FSession.ComponentsVersion())
    return;
  // A new selection or a new name reaches the rows only if it comes with a new ComponentsVersion.
  FShownVersion = FSession.ComponentsVersion();
  std::vector<TItem>& items = FGathered;
  items.clear();
  items.push_back({&FSession.Form(), 0});
  Gather(FSession.Form(), 1, items);
  // A change that leaves the rows as they are (a move) draws nothing here.
  const Classes::TComponent* chosen = &FSession.Selected();
  if (Shown(items, chosen))
    return;
  FItems.clear();
  FGrid->SetRowCount(static_cast<int>(items.size()));
  // Row 0 is the form, where the cursor goes if the chosen component has no row, being unnamed for
  // instance.
  int chosenRow = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TItem& item = items[i];
    const int row = static_cast<int>(i);
    FItems.push_back(item.Component);
    FGrid->SetCell(0, row, System::AnsiString(NameCell(item)));
    FGrid->SetCell(1, row, System::AnsiString(std::string(item.Component->ClassType().ClassName)));
    FGrid->SetRowStyle(row, IsChosen(item.Component)
                                ? Graphics::TFontStyles{Graphics::TFontStyle::fsBold}
                                : Graphics::TFontStyles{});
    if (item.Component == chosen)
      chosenRow = row;
  }
  // Set only while Choose is inside SelectAlso: a refresh made then leaves the cursor on the row
  // just toggled instead of moving it to the selected component. The list may have shrunk, hence
  // the range test.
  if (FToggledRow >= 0 && FToggledRow < FGrid->RowCount())
    chosenRow = FToggledRow;
  FGrid->SetRow(chosenRow);
}

bool TObjectListWindow::Shown(const std::vector<TItem>& items,
                              const Classes::TComponent* chosen) const {
  // The sizes are compared first, which keeps the index below within FItems: before the first fill
  // FItems is empty, while items has at least the form. A cursor that has left the chosen row also
  // counts as a difference, so the refresh brings it back.
  if (items.size() != FItems.size() || FGrid->Row() < 0 ||
      FItems[static_cast<std::size_t>(FGrid->Row())] != chosen)
    return false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int row = static_cast<int>(i);
    // The pointers in FItems are compared but not followed, since a component from the last fill
    // may be gone by now; names and classes are read through the fresh items.
    if (items[i].Component != FItems[i] || !IsNameCell(FGrid->Cell(0, row).View(), items[i]) ||
        FGrid->Cell(1, row).View() != items[i].Component->ClassType().ClassName ||
        FGrid->RowStyle(row).Contains(Graphics::TFontStyle::fsBold) != IsChosen(items[i].Component))
      return false;
  }
  return true;
}

int TObjectListWindow::WantedRows() const {
  return std::clamp(static_cast<int>(FItems.size()), LeastRows, MostRows);
}

std::vector<std::string> TObjectListWindow::Lines() const {
  std::vector<std::string> lines;
  // Read from the cells, so this tells what was last drawn, indents included, and not what the
  // session holds now.
  for (int row = 0; row < FGrid->RowCount(); ++row)
    lines.push_back(std::string(FGrid->Cell(0, row).View()) + ": " +
                    std::string(FGrid->Cell(1, row).View()));
  return lines;
}

// Every chosen component is in bold; the form when nothing on it is chosen.
bool TObjectListWindow::IsChosen(const Classes::TComponent* component) const {
  const TSelection& selection = FSession.Selection();
  return selection.Empty() ? component == &FSession.Form() : selection.Contains(component);
}

void TObjectListWindow::Choose(int row, bool also) {
  // Also covers a grid with no current row and a list not yet filled.
  if (row < 0 || row >= static_cast<int>(FItems.size()))
    return;
  // Taken out before the session is called, as a refresh during that call may clear and refill
  // FItems.
  Classes::TComponent* component = FItems[static_cast<std::size_t>(row)];
  FToggledRow = also ? row : -1;
  also ? FSession.SelectAlso(component) : FSession.Select(component);
  // Cleared at once, so that later refreshes put the cursor on the selected component again.
  FToggledRow = -1;
}

}  // namespace Designer
