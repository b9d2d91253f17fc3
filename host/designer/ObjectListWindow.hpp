#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DesignMetrics.hpp"
#include "DesignSession.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Grids.hpp"

namespace Designer {

// The object list: the designed form and every component on it, a row each with its name and
// class, a component inside another indented beneath it, every chosen one in bold. Enter, or a
// click on a row, chooses its component; Shift+click, Shift+Enter and Space add it to the chosen
// or take it out (Space for a terminal that sends Shift+Enter as Enter); Up and Down go along
// the rows.
struct TObjectItem {
  Classes::TComponent* Component;
  int Depth;  // 0 for the form, 1 for what it holds, more for what stands inside that
};

class TObjectListWindow {
 public:
  explicit TObjectListWindow(TDesignSession& session);
  ~TObjectListWindow();

  // The fewest and the most rows the list stands with: it takes more while the form has more
  // components and the screen room for them.
  static constexpr int LeastRows = 2;
  static constexpr int MostRows = 6;

  Forms::TForm& Form() { return *FForm; }
  // At `place`, `width` pixels wide, `rows` rows high.
  void Layout(const TDesignMetrics& metrics, Types::TPoint place, int width, int rows);
  // The rows as the form is now, the chosen component's row chosen.
  void Refresh();
  // The rows wanted to show every component, at least LeastRows and at most MostRows.
  int WantedRows() const;
  // The rows shown, for whoever checks them.
  std::vector<std::string> Lines() const;

 private:
  // Only the row's component chosen; with `also` (Shift), it is added to the chosen or taken
  // out of them.
  void Choose(int row, bool also = false);
  bool IsChosen(const Classes::TComponent* component) const;
  // Whether the grid shows `items` already, `chosen` chosen.
  bool Shown(const std::vector<TObjectItem>& items, const Classes::TComponent* chosen) const;

  TDesignSession& FSession;
  std::unique_ptr<Forms::TForm> FForm;
  Grids::TStringGrid* FGrid;
  std::vector<Classes::TComponent*> FItems;  // by row
  // The row that added or took out its component, which stays the list's row: the keys go on
  // from it, not from the component the rest of the designer calls chosen.
  int FToggledRow = -1;
  // The rows the form gives now, gathered again on each refresh into the same storage, so that a
  // change that leaves them as they are (a move) takes no memory.
  std::vector<TObjectItem> FGathered;
  // The session's ComponentsVersion that the rows show; none before the first refresh.
  std::optional<std::uint64_t> FShownVersion;
};

}  // namespace Designer
