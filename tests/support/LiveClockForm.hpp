#pragma once

#include "Horlan.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Graphics.hpp"
#include "vcl/Testing.hpp"

// The form that the window backends' live programs show and photograph: "Clock", 360 x 100 and
// white, holding one clock of navy text 20 pixels high at (16, 24), whose paints are counted.
inline Testing::TCounted<Horlan::THorolan>& FillLiveClockForm(Forms::TForm& form) {
  form.SetCaption("Clock");
  form.SetBounds(0, 0, 360, 100);
  form.SetColor(Graphics::clWhite);
  auto* label = new Testing::TCounted<Horlan::THorolan>(&form);
  label->SetParent(&form);
  label->SetBounds(16, 24, 300, 40);
  label->SetColor(Graphics::clWhite);
  label->Font()->SetColor(Graphics::clNavy);
  label->Font()->SetHeight(-20);
  return *label;
}
