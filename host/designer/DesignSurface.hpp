#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DesignMetrics.hpp"
#include "DesignSession.hpp"

namespace Designer {

class TSelectionMark;

// The designed form as the designer handles it: the chosen component marked by a band around it,
// laid under the form's own controls; a click chooses the component under it (or the form), a
// drag moves it, and a click on an empty place puts the class that the palette holds ready
// there. With the keys, the arrows move the chosen component one step of the screen, Delete
// removes it, Page Up and Page Down choose the one before or after it, and Esc the form.
class TDesignSurface {
 public:
  using TPlaceHere = std::function<bool(Types::TPoint at)>;  // false: nothing to place
  using TStatus = std::function<void(std::string message)>;

  TDesignSurface(TDesignSession& session, TPlaceHere placeHere, TStatus status);
  ~TDesignSurface();

  void Layout(const TDesignMetrics& metrics, Types::TPoint place);
  // The mark follows the chosen component.
  void Refresh();
  // Takes the mark off the form while the form's own controls are counted, as when a new
  // component looks for a free place; Refresh puts it back.
  void Detach();
  void KeyDown(EventLoop::TKey& key, EventLoop::TShiftState shift);
  void KeyPress(char& key);
  // A right-click on the form: the component under it is chosen, then the designer hears it.
  void SetOnContextMenu(std::function<void(Types::TPoint at)> handler) {
    FOnContextMenu = std::move(handler);
  }

 private:
  void Mouse(const EventLoop::TMouseEvent& event);
  Controls::TControl* DesignedAt(Types::TPoint point) const;
  void ChooseBeside(int step);

  struct TDrag {
    Controls::TControl* Control;
    Types::TPoint From;  // where the control was when the button went down
    Types::TPoint Grip;  // where on the control the button went down
  };

  TDesignSession& FSession;
  TPlaceHere FPlaceHere;
  TStatus FStatus;
  std::unique_ptr<TSelectionMark> FMark;
  std::optional<TDrag> FDrag;
  Types::TSize FCell{1, 1};
  std::function<void(Types::TPoint at)> FOnContextMenu;
};

}  // namespace Designer
