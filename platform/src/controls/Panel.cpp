/*
 * Paints a filled area with its caption in the middle, and reports the caption's baseline for the
 * same position.
 */
#include "vcl/ExtCtrls.hpp"

#include "controls/CaptionBaseline.hpp"

namespace ExtCtrls {

constinit const TypInfo::TPropInfo TPanel::Published[] = {
    TypInfo::Property<&TPanel::Caption, &TPanel::SetCaption>("Caption", TypInfo::DefaultEmptyText),
    TypInfo::Property<&TPanel::Color, &TPanel::SetColor>(
        "Color", TypInfo::DefaultOrdinal(Graphics::clBtnFace)),
};
constinit const TypInfo::TClassInfo TPanel::ClassInfo{
    "TPanel", "ExtCtrls", &Controls::TWinControl::ClassInfo, TypInfo::ConstructComponent<TPanel>,
    Published};

TPanel::TPanel(Classes::TComponent* AOwner) : TWinControl(AOwner) {
  FCanvas = new Graphics::TCanvas;
  SetBounds(0, 0, 185, 41);
}

TPanel::~TPanel() = default;

std::optional<int> TPanel::TextBaseline() const {
  // Goes through the same CaptionTop as Paint, so the baseline reported is that of the text as
  // drawn.
  return Controls::CaptionBaseline(Caption(), Font()->Data(),
                                   [this](int lineHeight) { return CaptionTop(lineHeight); });
}

void TPanel::Paint() {
  Graphics::TCanvas& canvas = *FCanvas;
  canvas.SetBrushColor(Color());
  canvas.FillRect(GetClientRect());
  const System::AnsiString caption = Caption();
  if (caption.IsEmpty())
    return;
  canvas.Font()->Assign(Font());
  const Types::TSize size = canvas.TextExtent(caption);
  // A caption 65 wide in a panel of 185 starts at 60. One wider than the panel gets a negative
  // start and so runs over both edges alike.
  canvas.TextOut((Width() - size.cx) / 2, CaptionTop(size.cy), caption);
}

}  // namespace ExtCtrls
