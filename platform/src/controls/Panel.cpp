#include "vcl/ExtCtrls.hpp"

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

void TPanel::Paint() {
  Graphics::TCanvas& canvas = *FCanvas;
  canvas.SetBrushColor(Color());
  canvas.FillRect(GetClientRect());
  const System::AnsiString caption = Caption();
  if (caption.IsEmpty())
    return;
  canvas.Font()->Assign(Font());
  const Types::TSize size = canvas.TextExtent(caption);
  canvas.TextOut((Width() - size.cx) / 2, (Height() - size.cy) / 2, caption);
}

}  // namespace ExtCtrls
