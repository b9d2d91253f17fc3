#include "DesignSurface.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <numeric>

#include "AlignmentGuides.hpp"
#include "ControlKeys.hpp"

namespace Designer {

// A band around a chosen control, in the colour of what is chosen: filled for the primary one,
// hollow (its corners only) for the others; or, as the rubber band, a thin outline of the place
// a drag spans; or a guide, a line across the form where the moved components line up with
// another. It stands under the form's controls, so the control itself shows whole; it is in
// the design state like them, so the form hears the mouse on it.
class TSelectionMark final : public Controls::TGraphicControl {
  VCL_CLASS_INFO

  enum class TLook : std::uint8_t { Primary, Also, Band, Guide };

  explicit TSelectionMark(TLook look) : TGraphicControl(nullptr), FLook(look) {
    SetDesigning(true);
  }

  // Around `bounds`, `band` thick on each side.
  void Around(const Types::TRect& bounds, Types::TSize band) {
    FBand = band;
    // A control may stand at the edge of what a coordinate holds: the band saturates there.
    SetBounds(Types::SaturatingSubtract(bounds.Left, band.cx),
              Types::SaturatingSubtract(bounds.Top, band.cy),
              Types::SaturatingAdd(bounds.Width(), 2 * band.cx),
              Types::SaturatingAdd(bounds.Height(), 2 * band.cy));
  }
  TLook Look() const { return FLook; }

 protected:
  void Paint() override {
    Graphics::TCanvas& canvas = *Canvas();
    const int w = Width();
    const int h = Height();
    if (FLook == TLook::Guide) {
      // In the colour layout tools give their guides, apart from the marks of what is chosen.
      canvas.SetBrushColor(Graphics::clFuchsia);
      canvas.FillRect({0, 0, w, h});
      return;
    }
    canvas.SetBrushColor(FLook == TLook::Also ? Graphics::clBtnShadow : Graphics::clHighlight);
    if (FLook == TLook::Also) {
      // The corners, so that a primary band beside it still stands out.
      const int cx = std::min(w / 2, 3 * FBand.cx);
      const int cy = std::min(h / 2, 3 * FBand.cy);
      for (const int x : {0, w - cx}) {
        for (const int y : {0, h - FBand.cy}) canvas.FillRect({x, y, x + cx, y + FBand.cy});
      }
      for (const int x : {0, w - FBand.cx}) {
        for (const int y : {0, h - cy}) canvas.FillRect({x, y, x + FBand.cx, y + cy});
      }
      return;
    }
    canvas.FillRect({0, 0, w, FBand.cy});
    canvas.FillRect({0, h - FBand.cy, w, h});
    canvas.FillRect({0, 0, FBand.cx, h});
    canvas.FillRect({w - FBand.cx, 0, w, h});
  }

 private:
  TLook FLook;
  Types::TSize FBand{2, 2};
};

const TypInfo::TClassInfo TSelectionMark::ClassInfo{"TSelectionMark", "Designer",
                                                    &Controls::TGraphicControl::ClassInfo, nullptr};

namespace {

using namespace ControlKeys;

// The grid point nearest `value`, with steps of `step`.
int Nearest(int value, int step) {
  return TDesignMetrics::Snap(Types::SaturatingAdd(value, step / 2), step);
}

// The rectangle two corners span, whichever way the drag went.
Types::TRect Spanned(Types::TPoint a, Types::TPoint b) {
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1};
}

}  // namespace

const std::vector<TDesignSurface::TAlignKey>& TDesignSurface::AlignKeys() {
  static const std::vector<TAlignKey> keys = {
      {'l', TAlignment::Lefts, "line up the left edges with the first chosen", "Align &Lefts"},
      {'r', TAlignment::Rights, "line up the right edges", "Align &Rights"},
      {'t', TAlignment::Tops, "line up the top edges", "Align &Tops"},
      {'b', TAlignment::Bottoms, "line up the bottom edges", "Align &Bottoms"},
      {'c', TAlignment::Centres, "line up the centres, one above another", "Align &Centres"},
      {'m', TAlignment::Middles, "line up the middles, side by side", "Align &Middles"},
      {'h', TAlignment::AcrossEvenly, "spread evenly across", "Spread &Across"},
      {'v', TAlignment::DownEvenly, "spread evenly down", "Spread &Down"},
  };
  return keys;
}

TDesignSurface::TDesignSurface(TDesignSession& session, TPlaceHere placeHere, TStatus status)
    : FSession(session),
      FPlaceHere(std::move(placeHere)),
      FStatus(std::move(status)),
      FBandMark(std::make_unique<TSelectionMark>(TSelectionMark::TLook::Band)) {
  FSession.Form().SetOnMouse(
      [this](Controls::TControl&, const EventLoop::TMouseEvent& event) { Mouse(event); });
}

TDesignSurface::~TDesignSurface() {
  FSession.Form().SetOnMouse(nullptr);
}

void TDesignSurface::Layout(const TDesignMetrics& metrics, Types::TPoint place) {
  FCell = {std::max(metrics.Cell.cx, 1), std::max(metrics.Cell.cy, 1)};
  FSession.Form().PlaceOnScreen(place);
  FSession.Form().SetDesignGrid(ShownGrid());
  Refresh();
}

void TDesignSurface::SetGridSize(int pixels) {
  FGrid = std::max(pixels, 1);
  FSession.Form().SetDesignGrid(ShownGrid());
}

bool TDesignSurface::ByCells() const {
  return FCell.cx > 1 || FCell.cy > 1;
}

// A place a move by cells reaches is on the grid only where a cell's edge meets a grid point,
// so each way the step is the least multiple of the cell that the grid divides: at cells of
// 8 x 16, a grid of 8 is a cell each way, 16 two cells across and one down, 12 three each way.
// In a window the cell is a pixel and the step the grid itself.
Types::TSize TDesignSurface::Grid() const {
  const auto step = [&](int cell) {
    return Types::Saturated(std::lcm(std::int64_t{cell}, std::int64_t{FGrid}));
  };
  return {step(FCell.cx), step(FCell.cy)};
}

// In a window a dot at every grid point. Where moves are by cells the grid shows only when its
// step spans more than one cell both ways: marks in every row or column would leave the form's
// ground a pattern and its text harder to read than a plain form.
Types::TSize TDesignSurface::ShownGrid() const {
  const Types::TSize grid = Grid();
  const bool shows = ByCells() ? grid.cx > FCell.cx && grid.cy > FCell.cy : FGrid > 1;
  return shows ? grid : Types::TSize{0, 0};
}

void TDesignSurface::Detach() {
  HideGuides();
  for (const auto& mark : FMarks) mark->SetParent(nullptr);
  FBandMark->SetParent(nullptr);
}

void TDesignSurface::HideGuides() {
  // Off the form first, so that the form paints again where they stood.
  for (const auto& guide : FGuides) guide->SetParent(nullptr);
  FGuides.clear();
}

TGuideLines TDesignSurface::ShowGuides(const std::vector<Controls::TControl*>& moved,
                                       Types::TPoint shift, bool pull) {
  HideGuides();
  if (moved.empty())
    return {};
  Controls::TWinControl* parent = moved.front()->Parent();
  if (parent == nullptr || std::any_of(moved.begin(), moved.end(), [&](Controls::TControl* c) {
        return c->Parent() != parent;
      }))
    return {};
  // The group as it stands after `shift`, and what it can line up with: the others beside it and
  // the edges and middle of what holds them. The group's text stands where the first chosen's
  // does, as the alignment keys line the others up with it: the text of several chosen would
  // each pull another way.
  TGuideBox group{};
  bool first = true;
  const auto primary = dynamic_cast<Controls::TControl*>(FSession.Selection().Primary());
  for (Controls::TControl* control : moved) {
    const Types::TRect r = control->BoundsRect();
    const Types::TRect at{
        Types::SaturatingAdd(r.Left, shift.X), Types::SaturatingAdd(r.Top, shift.Y),
        Types::SaturatingAdd(r.Right, shift.X), Types::SaturatingAdd(r.Bottom, shift.Y)};
    group.Bounds = first ? at
                         : Types::TRect{std::min(group.Bounds.Left, at.Left),
                                        std::min(group.Bounds.Top, at.Top),
                                        std::max(group.Bounds.Right, at.Right),
                                        std::max(group.Bounds.Bottom, at.Bottom)};
    first = false;
    if (control == primary) {
      if (const std::optional<int> baseline = control->TextBaseline())
        group.Baseline = Types::SaturatingAdd(at.Top, *baseline);
    }
  }
  const Types::TRect inside = parent->GetClientRect();
  std::vector<TGuideBox>& others = FOthers;
  others.assign(1, {{0, 0, inside.Width(), inside.Height()}, std::nullopt});
  for (Controls::TControl* control : parent->Controls()) {
    if (control->Owner() == nullptr ||
        std::find(moved.begin(), moved.end(), control) != moved.end())
      continue;
    const std::optional<int> baseline = control->TextBaseline();
    others.push_back({control->BoundsRect(),
                      baseline ? std::optional<int>(Types::SaturatingAdd(control->Top(), *baseline))
                               : std::nullopt});
  }
  // Moves by pixels are pulled from a few pixels away; moves by whole cells line up exactly or
  // not at all, as a cell is the least they move by.
  const int reach = pull && !ByCells() ? 4 : 0;
  TGuideLines lines = FindGuides(group, others, reach);
  const auto add = [&](Types::TRect bounds) {
    auto guide = std::make_unique<TSelectionMark>(TSelectionMark::TLook::Guide);
    guide->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    guide->SetParent(parent);
    guide->SendToBack();
    FGuides.push_back(std::move(guide));
  };
  if (lines.Down)
    add({TDesignMetrics::Snap(*lines.Down, FCell.cx), 0,
         Types::SaturatingAdd(TDesignMetrics::Snap(*lines.Down, FCell.cx), FCell.cx),
         inside.Height()});
  if (lines.Across)
    add({0, TDesignMetrics::Snap(*lines.Across, FCell.cy), inside.Width(),
         Types::SaturatingAdd(TDesignMetrics::Snap(*lines.Across, FCell.cy), FCell.cy)});
  return lines;
}

void TDesignSurface::Refresh() {
  const std::vector<Controls::TControl*> chosen = FSession.SelectedControls();
  const auto primary = dynamic_cast<Controls::TControl*>(FSession.Selection().Primary());
  // On a terminal a band is a cell wide, so that it shows beside the control's own cells.
  const Types::TSize band{std::max(FCell.cx, 2), std::max(FCell.cy, 2)};
  std::size_t used = 0;
  for (Controls::TControl* control : chosen) {
    if (control->Parent() == nullptr)
      continue;
    const auto look =
        control == primary ? TSelectionMark::TLook::Primary : TSelectionMark::TLook::Also;
    if (used == FMarks.size() || FMarks[used]->Look() != look) {
      FMarks.insert(FMarks.begin() + static_cast<std::ptrdiff_t>(used),
                    std::make_unique<TSelectionMark>(look));
    }
    TSelectionMark& mark = *FMarks[used++];
    mark.Around(control->BoundsRect(), band);
    if (mark.Parent() != control->Parent()) {
      mark.SetParent(control->Parent());
      mark.SendToBack();
    }
  }
  // Off the form first, so that the form paints again where they stood.
  for (std::size_t i = used; i < FMarks.size(); ++i) FMarks[i]->SetParent(nullptr);
  FMarks.resize(used);
  if (FBand) {
    FBandMark->Around(Spanned(FBand->Start, FBand->End),
                      {std::max(FCell.cx, 1), std::max(FCell.cy, 1)});
    if (FBandMark->Parent() == nullptr)
      FBandMark->SetParent(&FSession.Form());
  } else {
    FBandMark->SetParent(nullptr);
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
      if (control->Owner() == on && Types::Contains(control->BoundsRect(), point)) {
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

// The controls the rubber band touches are chosen, after those chosen before a Shift drag.
void TDesignSurface::ChooseInBand() {
  std::vector<Classes::TComponent*> chosen = FBand->Before;
  const Types::TRect band = Spanned(FBand->Start, FBand->End);
  for (Controls::TControl* control : FSession.Form().Controls()) {
    if (control->Owner() == &FSession.Form() && Types::Intersects(control->BoundsRect(), band) &&
        std::find(chosen.begin(), chosen.end(), control) == chosen.end())
      chosen.push_back(control);
  }
  FSession.Choose(chosen);
}

void TDesignSurface::Mouse(const EventLoop::TMouseEvent& event) {
  const Types::TPoint at{event.X, event.Y};
  if (event.Button == EventLoop::TMouseButton::mbRight &&
      event.Action == EventLoop::TMouseAction::Down && FOnContextMenu) {
    Controls::TControl* control = DesignedAt(at);
    FSession.Select(control != nullptr ? control : &FSession.Form());
    FOnContextMenu(at);
    return;
  }
  if (event.Button != EventLoop::TMouseButton::mbLeft)
    return;
  const bool shift = (event.Shift & EventLoop::ssShift) != 0;
  Forms::TForm& form = FSession.Form();
  try {
    switch (event.Action) {
      case EventLoop::TMouseAction::Down: {
        FSession.EndRun();
        HideGuides();
        // The form's right and bottom edges are its handles: in a terminal the frame's own
        // cells there, in a window the last few pixels inside it.
        const int handle = ByCells() ? 0 : 4;
        const bool right = at.X >= form.Width() - handle;
        const bool bottom = at.Y >= form.Height() - handle;
        Controls::TControl* control = right || bottom ? nullptr : DesignedAt(at);
        // With a class chosen on the palette, a click on a panel places it inside the panel.
        if (control != nullptr && HoldsControls(*control) &&
            FPlaceHere(
                {TDesignMetrics::Snap(at.X, Grid().cx), TDesignMetrics::Snap(at.Y, Grid().cy)}))
          return;
        if (right || bottom) {
          FResize = TResize{{form.Width(), form.Height()}, at, right, bottom};
          FSession.Select(&form);
        } else if (control != nullptr) {
          if (shift) {
            FSession.SelectAlso(control);
            return;
          }
          if (!FSession.Selection().Contains(control))
            FSession.Select(control);
          TDrag drag{{}, at, control};
          for (Controls::TControl* chosen : FSession.SelectedControls())
            drag.From.emplace_back(chosen, Types::TPoint{chosen->Left(), chosen->Top()});
          FDrag = std::move(drag);
        } else if (!FPlaceHere({TDesignMetrics::Snap(at.X, Grid().cx),
                                TDesignMetrics::Snap(at.Y, Grid().cy)})) {
          FBand = TBand{at, at,
                        shift ? FSession.Selection().Items() : std::vector<Classes::TComponent*>{}};
          ChooseInBand();
        }
        return;
      }
      case EventLoop::TMouseAction::Move:
        if (FDrag) {
          // Through the properties' write sides, so the form shows each control where it goes;
          // the whole move is one change when the button comes up.
          int dx = TDesignMetrics::Snap(Types::SaturatingSubtract(at.X, FDrag->Start.X), FCell.cx);
          int dy = TDesignMetrics::Snap(Types::SaturatingSubtract(at.Y, FDrag->Start.Y), FCell.cy);
          // Alt moves freely; otherwise a guide near pulls the group onto its line, and where
          // none does, the first of the group goes to the grid point nearest.
          HideGuides();
          if ((event.Shift & EventLoop::ssAlt) == 0 && !FDrag->From.empty()) {
            const auto& [first, from] = FDrag->From.front();
            const Types::TSize grid = Grid();
            const int gridX = Types::SaturatingSubtract(
                Nearest(Types::SaturatingAdd(from.X, dx), grid.cx), from.X);
            const int gridY = Types::SaturatingSubtract(
                Nearest(Types::SaturatingAdd(from.Y, dy), grid.cy), from.Y);
            // The guides measure the group where the drag takes it from where it stands now.
            std::vector<Controls::TControl*> moved;
            for (const auto& was : FDrag->From) moved.push_back(was.first);
            // Moves by cells keep to the grid: a guide shows where the grid point reached lines
            // up exactly, as with the arrows. Moves by pixels are pulled from a few pixels away.
            const bool byCells = ByCells();
            const Types::TPoint to{byCells ? gridX : dx, byCells ? gridY : dy};
            const Types::TPoint ahead{
                Types::SaturatingSubtract(Types::SaturatingAdd(from.X, to.X), first->Left()),
                Types::SaturatingSubtract(Types::SaturatingAdd(from.Y, to.Y), first->Top())};
            const TGuideLines lines = ShowGuides(moved, ahead, !byCells);
            dx = lines.Down ? Types::SaturatingAdd(to.X, lines.Shift.X) : gridX;
            dy = lines.Across ? Types::SaturatingAdd(to.Y, lines.Shift.Y) : gridY;
          }
          for (const auto& [control, from] : FDrag->From) {
            TypInfo::GetPropInfo(control->ClassType(), "Left")
                ->Set(*control, std::int64_t{Types::SaturatingAdd(from.X, dx)});
            TypInfo::GetPropInfo(control->ClassType(), "Top")
                ->Set(*control, std::int64_t{Types::SaturatingAdd(from.Y, dy)});
          }
          Refresh();
        } else if (FBand) {
          FBand->End = at;
          ChooseInBand();
        } else if (FResize) {
          const int width =
              FResize->Right
                  ? Types::SaturatingAdd(FResize->From.cx,
                                         TDesignMetrics::Snap(at.X - FResize->Start.X, FCell.cx))
                  : FResize->From.cx;
          const int height =
              FResize->Bottom
                  ? Types::SaturatingAdd(FResize->From.cy,
                                         TDesignMetrics::Snap(at.Y - FResize->Start.Y, FCell.cy))
                  : FResize->From.cy;
          form.SetWidth(std::max(width, FCell.cx));
          form.SetHeight(std::max(height, FCell.cy));
          FSession.Select(&form);
        }
        return;
      case EventLoop::TMouseAction::Up:
        if (FDrag) {
          const TDrag drag = std::move(*FDrag);
          FDrag.reset();
          HideGuides();
          const bool moved = std::any_of(drag.From.begin(), drag.From.end(), [](const auto& was) {
            return was.first->Left() != was.second.X || was.first->Top() != was.second.Y;
          });
          // A click that moved nothing chooses the one clicked alone.
          if (!moved && drag.From.size() > 1) {
            FSession.Select(drag.Clicked);
          } else {
            FSession.Moved(drag.From);
          }
        } else if (FBand) {
          ChooseInBand();
          FBand.reset();
          Refresh();
        } else if (FResize) {
          const TResize resize = *FResize;
          FResize.reset();
          FSession.FormResized(resize.From);
        }
        return;
      default:
        return;
    }
  } catch (const std::exception& error) {
    HideGuides();
    FDrag.reset();
    FBand.reset();
    FResize.reset();
    FStatus(error.what());
  }
}

namespace {

// The named components `owner` owns in the form file's order: each followed by those it holds
// (a panel's), so that the keys reach every one.
void InFileOrder(const Classes::TComponent& owner, std::vector<Classes::TComponent*>& into) {
  for (Classes::TComponent* component : owner.Components()) {
    if (component == nullptr || component->Name().IsEmpty())
      continue;
    into.push_back(component);
    InFileOrder(*component, into);
  }
}

}  // namespace

void TDesignSurface::ChooseBeside(int step, bool also) {
  std::vector<Classes::TComponent*> components;
  InFileOrder(FSession.Form(), components);
  if (components.empty())
    return;
  // From the one chosen last, so that Shift+Page Down goes on adding the next.
  const std::vector<Classes::TComponent*>& chosen = FSession.Selection().Items();
  const auto here = chosen.empty() ? components.end()
                                   : std::find(components.begin(), components.end(), chosen.back());
  const int count = static_cast<int>(components.size());
  int index = here == components.end() ? (step > 0 ? 0 : count - 1)
                                       : static_cast<int>(here - components.begin()) + step;
  index = (index % count + count) % count;
  Classes::TComponent* next = components[static_cast<std::size_t>(index)];
  if (also) {
    if (!FSession.Selection().Contains(next))
      FSession.SelectAlso(next);
  } else {
    FSession.Select(next);
  }
}

void TDesignSurface::KeyDown(EventLoop::TKey& key, EventLoop::TShiftState shift) {
  const bool withShift = (shift & EventLoop::ssShift) != 0;
  // The arrows step by the grid; with Ctrl by the least step the screen shows.
  const Types::TSize step = (shift & EventLoop::ssCtrl) != 0 ? FCell : Grid();
  int dx = 0;
  int dy = 0;
  switch (key) {
    case EventLoop::vkLeft:
      dx = -step.cx;
      break;
    case EventLoop::vkRight:
      dx = step.cx;
      break;
    case EventLoop::vkUp:
      dy = -step.cy;
      break;
    case EventLoop::vkDown:
      dy = step.cy;
      break;
    case EventLoop::vkDelete:
      HideGuides();
      if (!FSession.Selection().Empty()) {
        const std::size_t count = FSession.Selection().Count();
        const std::string name(FSession.Selected().Name().View());
        Detach();
        FSession.RemoveSelection();
        FStatus(count == 1 ? name + " removed" : std::to_string(count) + " components removed");
      }
      key = EventLoop::vkNone;
      return;
    case EventLoop::vkPageDown:
      ChooseBeside(1, withShift);
      key = EventLoop::vkNone;
      return;
    case EventLoop::vkPageUp:
      ChooseBeside(-1, withShift);
      key = EventLoop::vkNone;
      return;
    default:
      return;
  }
  key = EventLoop::vkNone;
  HideGuides();
  try {
    if (FSession.Selection().Empty()) {
      // With nothing on it chosen, Shift+arrows size the form itself.
      if (withShift)
        FSession.ResizeFormBy(dx, dy);
    } else {
      FSession.MoveSelection(dx, dy);
      // The guides show while the place the keys reached lines up with another.
      ShowGuides(FSession.SelectedControls(), {0, 0}, false);
    }
  } catch (const std::exception& error) {
    FStatus(error.what());
  }
}

void TDesignSurface::KeyPress(char& key) {
  HideGuides();
  if (key == '\x1b') {
    key = 0;
    FSession.Select(&FSession.Form());
    return;
  }
  if (key == CtrlA) {
    key = 0;
    FSession.ChooseAll();
    FStatus(std::to_string(FSession.Selection().Count()) + " chosen");
    return;
  }
  const auto& keys = AlignKeys();
  const auto found =
      std::find_if(keys.begin(), keys.end(), [&](const TAlignKey& k) { return k.Key == key; });
  if (found == keys.end())
    return;
  key = 0;
  const bool spread =
      found->How == TAlignment::AcrossEvenly || found->How == TAlignment::DownEvenly;
  const std::size_t least = spread ? 3 : 2;
  if (FSession.SelectedControls().size() < least) {
    FStatus("choose " + std::to_string(least) + " or more first (Shift+click, a band, Ctrl-A)");
    return;
  }
  try {
    FSession.Align(found->How);
    FStatus(found->Does);
  } catch (const std::exception& error) {
    FStatus(error.what());
  }
}

}  // namespace Designer
