#include "DesignSurface.hpp"

#include <algorithm>
#include <exception>

namespace Designer {

// A band around the chosen control, in the colour of what is chosen. It stands under the form's
// controls, so the control itself shows whole; it is in the design state like them, so the form
// hears the mouse on it.
class TSelectionMark final : public Controls::TGraphicControl {
  VCL_CLASS_INFO

  TSelectionMark() : TGraphicControl(nullptr) { SetDesigning(true); }

  // Around `bounds`, `band` thick on each side.
  void Around(const Types::TRect& bounds, Types::TSize band) {
    FBand = band;
    // A control may stand at the edge of what a coordinate holds: the band saturates there.
    SetBounds(Types::SaturatingSubtract(bounds.Left, band.cx),
              Types::SaturatingSubtract(bounds.Top, band.cy),
              Types::SaturatingAdd(bounds.Width(), 2 * band.cx),
              Types::SaturatingAdd(bounds.Height(), 2 * band.cy));
  }

 protected:
  void Paint() override {
    Graphics::TCanvas& canvas = *Canvas();
    canvas.SetBrushColor(Graphics::clHighlight);
    const int w = Width();
    const int h = Height();
    canvas.FillRect({0, 0, w, FBand.cy});
    canvas.FillRect({0, h - FBand.cy, w, h});
    canvas.FillRect({0, 0, FBand.cx, h});
    canvas.FillRect({w - FBand.cx, 0, w, h});
  }

 private:
  Types::TSize FBand{2, 2};
};

const TypInfo::TClassInfo TSelectionMark::ClassInfo{"TSelectionMark", "Designer",
                                                    &Controls::TGraphicControl::ClassInfo, nullptr};

TDesignSurface::TDesignSurface(TDesignSession& session, TPlaceHere placeHere, TStatus status)
    : FSession(session),
      FPlaceHere(std::move(placeHere)),
      FStatus(std::move(status)),
      FMark(std::make_unique<TSelectionMark>()) {
  FSession.Form().SetOnMouse(
      [this](Controls::TControl&, const EventLoop::TMouseEvent& event) { Mouse(event); });
}

TDesignSurface::~TDesignSurface() {
  FSession.Form().SetOnMouse(nullptr);
}

void TDesignSurface::Layout(const TDesignMetrics& metrics, Types::TPoint place) {
  FCell = metrics.Cell;
  FSession.Form().PlaceOnScreen(place);
  Refresh();
}

void TDesignSurface::Detach() {
  FMark->SetParent(nullptr);
}

void TDesignSurface::Refresh() {
  auto* control = dynamic_cast<Controls::TControl*>(&FSession.Selected());
  if (control == nullptr || control == &FSession.Form() || control->Parent() == nullptr) {
    Detach();
    return;
  }
  // On a terminal the band is a cell wide, so that it shows beside the control's own cells.
  FMark->Around(control->BoundsRect(), {std::max(FCell.cx, 2), std::max(FCell.cy, 2)});
  if (FMark->Parent() != control->Parent()) {
    FMark->SetParent(control->Parent());
    FMark->SendToBack();
  }
}

namespace {

// Whether `control` is a panel of the form, which what is placed onto it goes into.
bool HoldsControls(Controls::TControl& control) {
  return dynamic_cast<Controls::TWinControl*>(&control) != nullptr &&
         control.GetChildParent() == &control;
}

}  // namespace

// The form's own control under the point, the one on top where they overlap; inside a panel,
// the panel's control under it, if any.
Controls::TControl* TDesignSurface::DesignedAt(Types::TPoint point) const {
  const Controls::TWinControl* on = &FSession.Form();
  Controls::TControl* found = nullptr;
  for (;;) {
    const auto controls = on->Controls();
    Controls::TControl* hit = nullptr;
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
      Controls::TControl* control = *it;
      if (control != FMark.get() && control->Owner() == on &&
          Types::Contains(control->BoundsRect(), point)) {
        hit = control;
        break;
      }
    }
    if (hit == nullptr)
      return found;
    found = hit;
    if (!HoldsControls(*hit))
      return found;
    point = {Types::SaturatingSubtract(point.X, hit->Left()),
             Types::SaturatingSubtract(point.Y, hit->Top())};
    on = static_cast<Controls::TWinControl*>(hit);
  }
}

void TDesignSurface::Mouse(const EventLoop::TMouseEvent& event) {
  if (event.Button != EventLoop::TMouseButton::mbLeft)
    return;
  const Types::TPoint at{event.X, event.Y};
  try {
    switch (event.Action) {
      case EventLoop::TMouseAction::Down: {
        Controls::TControl* control = DesignedAt(at);
        // With a class chosen on the palette, a click on a panel places it inside the panel.
        if (control != nullptr && HoldsControls(*control) &&
            FPlaceHere(
                {TDesignMetrics::Snap(at.X, FCell.cx), TDesignMetrics::Snap(at.Y, FCell.cy)}))
          return;
        if (control != nullptr) {
          FDrag = TDrag{control,
                        {control->Left(), control->Top()},
                        {Types::SaturatingSubtract(at.X, control->Left()),
                         Types::SaturatingSubtract(at.Y, control->Top())}};
          FSession.Select(control);
        } else if (!FPlaceHere({TDesignMetrics::Snap(at.X, FCell.cx),
                                TDesignMetrics::Snap(at.Y, FCell.cy)})) {
          FSession.Select(&FSession.Form());
        }
        return;
      }
      case EventLoop::TMouseAction::Move:
        if (FDrag) {
          // Through the properties' write sides, so the form shows the control where it goes;
          // the whole move is one change when the button comes up.
          const int left =
              TDesignMetrics::Snap(Types::SaturatingSubtract(at.X, FDrag->Grip.X), FCell.cx);
          const int top =
              TDesignMetrics::Snap(Types::SaturatingSubtract(at.Y, FDrag->Grip.Y), FCell.cy);
          Controls::TControl& control = *FDrag->Control;
          TypInfo::GetPropInfo(control.ClassType(), "Left")->Set(control, std::int64_t{left});
          TypInfo::GetPropInfo(control.ClassType(), "Top")->Set(control, std::int64_t{top});
          Refresh();
        }
        return;
      case EventLoop::TMouseAction::Up:
        if (FDrag) {
          const TDrag drag = *FDrag;
          FDrag.reset();
          FSession.Move(*drag.Control, drag.From, {drag.Control->Left(), drag.Control->Top()});
        }
        return;
      default:
        return;
    }
  } catch (const std::exception& error) {
    FDrag.reset();
    FStatus(error.what());
  }
}

void TDesignSurface::ChooseBeside(int step) {
  std::vector<Classes::TComponent*> components(FSession.Form().Components().begin(),
                                               FSession.Form().Components().end());
  if (components.empty())
    return;
  const auto here = std::find(components.begin(), components.end(), &FSession.Selected());
  const int count = static_cast<int>(components.size());
  int index = here == components.end() ? (step > 0 ? 0 : count - 1)
                                       : static_cast<int>(here - components.begin()) + step;
  index = (index % count + count) % count;
  FSession.Select(components[static_cast<std::size_t>(index)]);
}

void TDesignSurface::KeyDown(EventLoop::TKey& key, EventLoop::TShiftState) {
  auto* control = dynamic_cast<Controls::TControl*>(&FSession.Selected());
  if (control == &FSession.Form())
    control = nullptr;
  int dx = 0;
  int dy = 0;
  switch (key) {
    case EventLoop::vkLeft:
      dx = -FCell.cx;
      break;
    case EventLoop::vkRight:
      dx = FCell.cx;
      break;
    case EventLoop::vkUp:
      dy = -FCell.cy;
      break;
    case EventLoop::vkDown:
      dy = FCell.cy;
      break;
    case EventLoop::vkDelete:
      if (&FSession.Selected() != &FSession.Form()) {
        const std::string name(FSession.Selected().Name().View());
        Detach();
        FSession.Remove(FSession.Selected());
        FStatus(name + " removed");
      }
      key = EventLoop::vkNone;
      return;
    case EventLoop::vkPageDown:
      ChooseBeside(1);
      key = EventLoop::vkNone;
      return;
    case EventLoop::vkPageUp:
      ChooseBeside(-1);
      key = EventLoop::vkNone;
      return;
    default:
      return;
  }
  key = EventLoop::vkNone;
  if (control == nullptr)
    return;
  try {
    FSession.Move(
        *control, {control->Left(), control->Top()},
        {Types::SaturatingAdd(control->Left(), dx), Types::SaturatingAdd(control->Top(), dy)});
  } catch (const std::exception& error) {
    FStatus(error.what());
  }
}

void TDesignSurface::KeyPress(char& key) {
  if (key == '\x1b') {
    key = 0;
    FSession.Select(&FSession.Form());
  }
}

}  // namespace Designer
