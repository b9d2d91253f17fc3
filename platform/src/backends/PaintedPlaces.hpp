#pragma once

#include <algorithm>
#include <unordered_map>

#include "vcl/Controls.hpp"
#include "vcl/Types.hpp"

namespace Backends {

// What a window backend owes the controls around one that painted on its window's shared
// buffer: a container's paint covers its controls, which draw again over it; a paint covers
// the later siblings that stand over it (an editor or a list over a grid), which draw again; and
// a control that moved or shrank leaves pixels behind, which its parent paints over.
class TPaintedPlaces {
 public:
  // `control` painted at `now` (the window's pixels).
  void Painted(const Controls::TControl& control, const Types::TRect& now) {
    if (auto* container = dynamic_cast<const Controls::TWinControl*>(&control)) {
      for (Controls::TControl* child : container->Controls()) child->Invalidate();
    }
    if (const Controls::TWinControl* parent = control.Parent()) {
      const auto& siblings = parent->Controls();
      auto above = std::find(siblings.begin(), siblings.end(), &control);
      for (; above != siblings.end(); ++above) {
        Controls::TControl* sibling = *above;
        if (sibling != &control && sibling->Showing() &&
            Types::Intersects(now,
                              Types::Offset(sibling->GetClientRect(), sibling->ClientOrigin())))
          sibling->Invalidate();
      }
    }
    auto [last, first] = FPlaces.try_emplace(&control, now);
    if (!first && last->second != now) {
      const Types::TRect before = last->second;
      last->second = now;
      if (!Types::Contains(now, before) && control.Parent() != nullptr)
        control.Parent()->Invalidate();
    }
  }
  void Forget(const Controls::TControl& control) { FPlaces.erase(&control); }

 private:
  std::unordered_map<const Controls::TControl*, Types::TRect> FPlaces;  // where each last painted
};

}  // namespace Backends
