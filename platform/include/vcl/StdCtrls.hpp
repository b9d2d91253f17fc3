/*
 * Gives a graphic control a text with alignment, transparency and automatic sizing. Changes of
 * text or font reach it through the TextChanged and FontChanged overrides, and a descendant can
 * supply its own text by overriding GetLabelText.
 */
#pragma once

#include <cstdint>

#include "vcl/Controls.hpp"

namespace StdCtrls {

enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

// A label: draws its text in its font and, with AutoSize, takes the size of that text.
class TCustomLabel : public Controls::TGraphicControl {
  VCL_CLASS_INFO

  explicit TCustomLabel(Classes::TComponent* AOwner);

  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  void Loaded() override;
  void Notification(Classes::TComponent* component, Classes::TOperation operation) override;

 protected:
  void Paint() override;
  virtual System::AnsiString GetLabelText() const;
  void TextChanged() override;
  void FontChanged() override;
  void AdjustBounds();

 private:
  // A new label starts with automatic sizing on, no transparency and left alignment.
  bool FAutoSize = true;
  bool FTransparent = false;
  TAlignment FAlignment = TAlignment::taLeftJustify;
};

}  // namespace StdCtrls
