/*
 * Draws a flat button: a glyph scaled to a square at the left, and the caption beside it.
 * GlyphRect fixes the square from the height and the margin, and Paint places the caption from its
 * right edge. The setters store a value and ask for a repaint.
 */
#include <algorithm>

#include "controls/CaptionBaseline.hpp"
#include "vcl/Buttons.hpp"

namespace Buttons {

constinit const TypInfo::TPropInfo TSpeedButton::Published[] = {
    TypInfo::Property<&TSpeedButton::Caption, &TSpeedButton::SetCaption>("Caption",
                                                                         TypInfo::DefaultEmptyText),
    TypInfo::Property<&TSpeedButton::FDown, &TSpeedButton::SetDown>("Down",
                                                                    TypInfo::DefaultOrdinal(0)),
    TypInfo::Property<&TSpeedButton::FMargin, &TSpeedButton::SetMargin>("Margin",
                                                                        TypInfo::DefaultOrdinal(2)),
};
constinit const TypInfo::TClassInfo TSpeedButton::ClassInfo{
    "TSpeedButton", "Buttons", &Controls::TGraphicControl::ClassInfo,
    TypInfo::ConstructComponent<TSpeedButton>, Published};

TSpeedButton::TSpeedButton(Classes::TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(new Graphics::TBitmap) {
  SetBounds(0, 0, 25, 25);
}

TSpeedButton::~TSpeedButton() {
  System::Free(FGlyph);
}

void TSpeedButton::SetGlyph(Graphics::TBitmap* Value) {
  // The button keeps its own bitmap object from construction to destruction and takes on the
  // content of the one passed, whose pointer is not stored.
  FGlyph->Assign(Value);
  Invalidate();
}

void TSpeedButton::SetDown(bool Value) {
  if (FDown == Value)
    return;
  FDown = Value;
  Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
  if (FMargin == Value)
    return;
  // The upper bound keeps twice the margin, which GlyphRect subtracts from the height, well inside
  // an int.
  FMargin = std::clamp(Value, 0, 1 << 16);
  Invalidate();
}

Types::TRect TSpeedButton::GlyphRect() const {
  // Without a glyph the rectangle has no width but still sits at the margin, so Paint can start
  // the caption from its right edge in both cases.
  if (FGlyph->Empty())
    return {FMargin, FMargin, FMargin, FMargin};
  // With the first height of 25 and a margin of 2 the side is 21. Margins that use up the height
  // leave a side of 0, not a negative one.
  const int side = std::max(Height() - 2 * FMargin, 0);
  return {FMargin, FMargin, FMargin + side, FMargin + side};
}

std::optional<int> TSpeedButton::TextBaseline() const {
  return Controls::CaptionBaseline(Caption(), Font()->Data(),
                                   [this](int lineHeight) { return CaptionTop(lineHeight); });
}

void TSpeedButton::Paint() {
  Graphics::TCanvas& canvas = *Canvas();
  const Types::TRect client = GetClientRect();
  canvas.SetBrushColor(Color());
  canvas.FillRect(client);
  const Types::TRect glyph = GlyphRect();
  if (!FGlyph->Empty())
    canvas.StretchDraw(glyph, *FGlyph);
  canvas.Font()->Assign(Font());
  const System::AnsiString caption = Caption();
  if (caption.IsEmpty())
    return;
  // The caption beside the glyph, in the middle of the height; pressed in, it shows chosen.
  const Types::TSize size = canvas.TextExtent(caption);
  // For that glyph, whose right edge is 23, the caption starts at 25; with no glyph it starts at
  // the margin, 2.
  const int x = glyph.Right + (FGlyph->Empty() ? 0 : FMargin);
  const int y = CaptionTop(size.cy);
  if (FDown) {
    canvas.SetBrushColor(Graphics::clHighlight);
    canvas.FillRect({x, y, x + size.cx, y + size.cy});
    canvas.Font()->SetColor(Graphics::clHighlightText);
  }
  canvas.TextOut(x, y, caption);
}

}  // namespace Buttons
