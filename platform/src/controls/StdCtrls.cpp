/*
 * Paints a line of text and, with auto-size on, fits the control to it. Changes of text, font or
 * the auto-size switch pass through AdjustBounds, which measures the same label text that Paint
 * draws. While the component loads the fitting is put off, and Loaded makes up for it.
 */
#include "vcl/StdCtrls.hpp"

namespace StdCtrls {

constinit const TypInfo::TClassInfo TCustomLabel::ClassInfo{"TCustomLabel", "StdCtrls",
                                                            &TGraphicControl::ClassInfo, nullptr};
TCustomLabel::TCustomLabel(Classes::TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value)
    return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value)
    return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (FTransparent == Value)
    return;
  FTransparent = Value;
  Invalidate();
}

System::AnsiString TCustomLabel::GetLabelText() const {
  return GetText();
}

void TCustomLabel::Paint() {
  Graphics::TCanvas& canvas = *Canvas();
  const Types::TRect client = GetClientRect();
  if (!FTransparent) {
    canvas.SetBrushColor(Color());
    canvas.FillRect(client);
  }
  canvas.Font()->Assign(Font());
  const System::AnsiString text = GetLabelText();
  const int width = canvas.TextExtent(text).cx;
  int x = 0;
  if (FAlignment == TAlignment::taRightJustify)
    x = Types::SaturatingSubtract(client.Width(), width);
  if (FAlignment == TAlignment::taCenter)
    x = Types::SaturatingSubtract(client.Width(), width) / 2;
  canvas.TextOut(x, 0, text);
}

std::optional<int> TCustomLabel::TextBaseline() const {
  // Text is drawn from the top edge, so the font's ascent is the baseline.
  return Graphics::ScreenSurface().TextAscent(Font()->Data());
}

// A text set while the label is being painted is drawn by that same paint, so it needs no
// further paint unless the label's size changes with it.
void TCustomLabel::TextChanged() {
  AdjustBounds();
  if (!Painting())
    Invalidate();
}

void TCustomLabel::FontChanged() {
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::AdjustBounds() {
  if (!FAutoSize || (ComponentState() & Classes::csLoading) != 0)
    return;
  Graphics::TCanvas& canvas = *Canvas();
  canvas.Font()->Assign(Font());
  const Types::TSize size = canvas.TextExtent(GetLabelText());
  int left = Left();
  // Keeps the right edge in place: a label at 100 that shrinks from 65 to 45 wide moves to 120,
  // and its edge stays at 165.
  if (FAlignment == TAlignment::taRightJustify)
    left = Types::SaturatingAdd(left, Types::SaturatingSubtract(Width(), size.cx));
  SetBounds(left, Top(), size.cx, size.cy);
}

void TCustomLabel::Loaded() {
  // The inherited call comes first, because AdjustBounds does nothing while csLoading is still
  // set.
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::Notification(Classes::TComponent* component, Classes::TOperation operation) {
  TGraphicControl::Notification(component, operation);
}

}  // namespace StdCtrls
