#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AlignmentGuides.hpp"
#include "DesignMetrics.hpp"
#include "DesignSession.hpp"

namespace Designer {

class TSelectionMark;
struct TGuideLines;

// The designed form as the designer handles it: each chosen component marked by a band around
// it (the primary one's filled, the others' hollow), laid under the form's own controls. A click
// chooses the component under it (or the form), Shift+click adds it to the chosen ones or takes
// it out, a drag moves all that are chosen, a drag from an empty place draws a band that chooses
// what it touches, a drag of the form's right or bottom edge resizes the form, and a click on an
// empty place puts the class that the palette holds ready there. With the keys, the arrows move
// the chosen components a step of the screen (Shift+arrows resize the form while nothing on it
// is chosen), Delete removes them, Page Up and Page Down choose the one before or after (with
// Shift, add it), Ctrl-A chooses all, Esc the form, and the letters of AlignKeys line them up.
class TDesignSurface {
 public:
  using TPlaceHere = std::function<bool(Types::TPoint at)>;  // false: nothing to place
  using TStatus = std::function<void(std::string message)>;

  TDesignSurface(TDesignSession& session, TPlaceHere placeHere, TStatus status);
  ~TDesignSurface();

  void Layout(const TDesignMetrics& metrics, Types::TPoint place);
  // The grid, in pixels, that drags, placing and the arrows keep to; where moves are by cells,
  // to the grid points that stand on cells' edges. 1 lets them go anywhere.
  void SetGridSize(int pixels);
  int GridSize() const { return FGrid; }
  static constexpr int DefaultGridSize = 8;
  // The marks follow the chosen components.
  void Refresh();
  // Takes the marks off the form while the form's own controls are counted, as when a new
  // component looks for a free place; Refresh puts them back.
  void Detach();
  void KeyDown(EventLoop::TKey& key, EventLoop::TShiftState shift);
  void KeyPress(char& key);
  // A right-click on the form: the component under it is chosen, then the designer hears it.
  void SetOnContextMenu(std::function<void(Types::TPoint at)> handler) {
    FOnContextMenu = std::move(handler);
  }

  // The letters that line the chosen components up, on the form, and their menu items.
  struct TAlignKey {
    char Key;
    TAlignment How;
    const char* Does;
    const char* Caption;
  };
  static const std::vector<TAlignKey>& AlignKeys();

 private:
  void Mouse(const EventLoop::TMouseEvent& event);
  Controls::TControl* DesignedAt(Types::TPoint point) const;
  void ChooseBeside(int step, bool also);
  void ChooseInBand();
  // Guides where `moved`, shifted by `shift`, lines up with another component (an edge, a
  // centre, the baseline of its text) or the edges of what holds it; with `pull`, from a few pixels
  // away, else only exactly. Says how far the guides pull the move.
  TGuideLines ShowGuides(const std::vector<Controls::TControl*>& moved, Types::TPoint shift,
                         bool pull);
  void HideGuides();
  // Whether moves are by whole cells, as on a terminal, rather than by pixels.
  bool ByCells() const;
  // The step of the grid across and down, in pixels: a whole number of cells on a terminal.
  Types::TSize Grid() const;
  // The grid as the form shows it; none where it would not read.
  Types::TSize ShownGrid() const;

  struct TDrag {
    std::vector<std::pair<Controls::TControl*, Types::TPoint>> From;  // each, where it was
    Types::TPoint Start;                                              // where the button went down
    Controls::TControl* Clicked;
  };
  struct TBand {
    Types::TPoint Start;
    Types::TPoint End;
    std::vector<Classes::TComponent*> Before;  // chosen before, kept by a Shift drag
  };
  struct TResize {
    Types::TSize From;
    Types::TPoint Start;
    bool Right;
    bool Bottom;
  };

  TDesignSession& FSession;
  TPlaceHere FPlaceHere;
  TStatus FStatus;
  std::vector<std::unique_ptr<TSelectionMark>> FMarks;
  std::unique_ptr<TSelectionMark> FBandMark;
  std::vector<std::unique_ptr<TSelectionMark>> FGuides;
  // What the guides line a move up with, gathered again for each move into the same storage.
  std::vector<TGuideBox> FOthers;
  std::optional<TDrag> FDrag;
  std::optional<TBand> FBand;
  std::optional<TResize> FResize;
  Types::TSize FCell{1, 1};
  int FGrid = DefaultGridSize;
  std::function<void(Types::TPoint at)> FOnContextMenu;
};

}  // namespace Designer
