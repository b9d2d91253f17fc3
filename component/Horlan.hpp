#pragma once

#include "vcl/Classes.hpp"
#include "vcl/ExtCtrls.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/System.hpp"

namespace Horlan {

// A label that shows the date, the time or both, and keeps that text current by itself: its
// own timer checks the text every half minute and asks for a repaint when it has gone stale.
class THorolan : public StdCtrls::TCustomLabel {
  VCL_CLASS_INFO

  explicit THorolan(Classes::TComponent* AOwner);
  ~THorolan() override;

  bool DateFmtUK() const { return FDateFmtUK; }
  bool ShowDate() const { return FShowDate; }
  bool ShowTime() const { return FShowTime; }
  bool TimeFmt24hr() const { return FTimeFmt24hr; }
  const System::AnsiString& TimeSep() const { return FTimeSep; }

  // Each setter stores its value as given and asks for a repaint; the text follows at the paint.
  void SetDateFmtUK(bool Value);
  void SetShowDate(bool Value);
  void SetShowTime(bool Value);
  void SetTimeFmt24hr(bool Value);
  void SetTimeSep(System::AnsiString Value);

  // The date text and the time text for the clock now, each from a reading of its own.
  System::AnsiString GetDateStr();
  System::AnsiString GetTimeStr();
  // The caption that the settings and the clock give now.
  System::AnsiString NewCaption();

  // The timer's tick: asks for a repaint when the shown text is no longer the caption.
  void Update(System::TObject* Sender);
  using TCustomLabel::Update;  // the control's own Update stays as it is

 protected:
  void Paint() override;

 private:
  friend struct THorolanProbe;  // lets tests look at the last texts and the timer
  static const TypInfo::TPropInfo Published[];

  void AutoInitialize();
  void AutoDestroy();

  bool FDateFmtUK = false;
  System::AnsiString FDateStr;
  bool FShowDate = false;
  bool FShowTime = false;
  bool FTimeFmt24hr = false;
  System::AnsiString FTimeSep;
  System::AnsiString FTimeStr;
  ExtCtrls::TTimer* FTimer = nullptr;
};

// Puts THorolan on the designer's palette.
void Register();

}  // namespace Horlan
