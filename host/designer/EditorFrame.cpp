/*
 * Draws a box of text characters: Surround sizes the panel by the caller's character size, and
 * Paint fits whole characters of the panel's own font into it.
 */
#include "EditorFrame.hpp"

#include <string>

namespace Designer {

TEditorFrame::TEditorFrame(Classes::TComponent* AOwner) : TPanel(AOwner) {
  SetColor(Graphics::clWindow);
  SetVisible(false);
}

void TEditorFrame::Surround(const Types::TRect& inside, int charWidth, int line) {
  SetBounds(inside.Left - charWidth, inside.Top - line, inside.Width() + 2 * charWidth,
            inside.Height() + 2 * line);
}

void TEditorFrame::Paint() {
  Graphics::TCanvas& canvas = *FCanvas;
  canvas.SetBrushColor(Color());
  canvas.FillRect(GetClientRect());
  canvas.Font()->Assign(Font());
  const Types::TSize character = canvas.TextExtent("-");
  // Both sizes are divisors below, so zero must stop here.
  if (character.cx <= 0 || character.cy <= 0)
    return;
  const int columns = Width() / character.cx;
  const int rows = Height() / character.cy;
  // With one column, columns - 2 would be negative and cast to a huge length.
  if (columns < 2 || rows < 2)
    return;
  const std::string edge = "+" + std::string(static_cast<std::size_t>(columns - 2), '-') + "+";
  // At 83 pixels wide and 8 a character, 10 columns fit: the right edge starts at 72, leaving 3
  // pixels of plain ground.
  const int right = (columns - 1) * character.cx;
  canvas.TextOut(0, 0, edge);
  for (int row = 1; row < rows - 1; ++row) {
    canvas.TextOut(0, row * character.cy, "|");
    canvas.TextOut(right, row * character.cy, "|");
  }
  canvas.TextOut(0, (rows - 1) * character.cy, edge);
}

}  // namespace Designer
