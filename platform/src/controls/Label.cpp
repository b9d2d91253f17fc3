/*
 * Publishes the properties of TLabel, the label that can be built through its class info, while
 * painting and sizing stay with TCustomLabel.
 */
#include "vcl/StdCtrls.hpp"

namespace StdCtrls {

// AutoSize, Caption, Color and Transparent are read through getters, Font and Visible straight
// from their fields. Font has no fixed default to be compared with, so IsFontStored decides, and
// the text beside it puts that condition into words.
constinit const TypInfo::TPropInfo TLabel::Published[] = {
    TypInfo::Property<&TLabel::AutoSize, &TLabel::SetAutoSize>("AutoSize",
                                                               TypInfo::DefaultOrdinal(1)),
    TypInfo::Property<&TLabel::Caption, &TLabel::SetCaption>("Caption", TypInfo::DefaultEmptyText),
    TypInfo::Property<&TLabel::Color, &TLabel::SetColor>(
        "Color", TypInfo::DefaultOrdinal(Graphics::clBtnFace)),
    TypInfo::Property<&TLabel::FFont, &TLabel::SetFont, &TLabel::IsFontStored>(
        "Font", TypInfo::NoDefault, "when it is not the font every control starts with"),
    TypInfo::Property<&TLabel::Transparent, &TLabel::SetTransparent>("Transparent",
                                                                     TypInfo::DefaultOrdinal(0)),
    TypInfo::Property<&TLabel::FVisible, &TLabel::SetVisible>("Visible",
                                                              TypInfo::DefaultOrdinal(1)),
};
constinit const TypInfo::TClassInfo TLabel::ClassInfo{
    "TLabel", "StdCtrls", &TCustomLabel::ClassInfo, TypInfo::ConstructComponent<TLabel>, Published};

TLabel::TLabel(Classes::TComponent* AOwner) : TCustomLabel(AOwner) {}

}  // namespace StdCtrls
