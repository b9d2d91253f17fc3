#pragma once
#if !defined(VCL30_LAYER_CONTROLS)
#error "vcl/Buttons.hpp is of the platform's controls layer, which this code does not link"
#endif

#include <algorithm>
#include <optional>

#include "vcl/Controls.hpp"
#include "vcl/Graphics.hpp"

namespace Buttons {

// A button that shows a picture, its glyph, with its caption beside it, as a tool bar's or a
// component palette's buttons do. It takes no keys; a click on it calls OnClick. A button that
// is Down is drawn pressed in, as the one chosen of a row.
class TSpeedButton : public Controls::TGraphicControl {
  VCL_CLASS_INFO

  explicit TSpeedButton(Classes::TComponent* AOwner);
  ~TSpeedButton() override;

  Graphics::TBitmap* Glyph() const { return FGlyph; }
  void SetGlyph(Graphics::TBitmap* Value);
  System::AnsiString Caption() const { return GetText(); }
  void SetCaption(const System::AnsiString& Value) { SetText(Value); }
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  // The space between the edge and the glyph, and between the glyph and the caption.
  int Margin() const { return FMargin; }
  void SetMargin(int Value);

  // Where the glyph is drawn: a square as high as the button less its margins.
  Types::TRect GlyphRect() const;
  // The caption's, while it has one.
  std::optional<int> TextBaseline() const override;

 protected:
  void Paint() override;

 private:
  // Where the caption's line starts down the button: in the middle of the height.
  int CaptionTop(int lineHeight) const { return std::max((Height() - lineHeight) / 2, 0); }
  static const TypInfo::TPropInfo Published[];
  Graphics::TBitmap* FGlyph;
  bool FDown = false;
  int FMargin = 2;
};

}  // namespace Buttons
