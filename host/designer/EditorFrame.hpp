#pragma once

#include "vcl/ExtCtrls.hpp"

namespace Designer {

// The frame and ground under an editor or a list that opens over the inspector's rows: the
// rows beneath do not show through it, and its border (+, - and |, which every code page and
// terminal can show) marks where the open editor ends and the rows go on.
class TEditorFrame : public ExtCtrls::TPanel {
 public:
  explicit TEditorFrame(Classes::TComponent* AOwner);

  // Stands around `inside` (in the parent's pixels), a character wider on either side and a
  // line higher above and below.
  void Surround(const Types::TRect& inside, int charWidth, int line);

 protected:
  void Paint() override;
};

}  // namespace Designer
