#pragma once
#if !defined(VCL30_LAYER_CONTROLS)
#error "vcl/StdCtrls.hpp is of the platform's controls layer, which this code does not link"
#endif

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
  // The text stands at the label's top, whether or not it holds any yet.
  std::optional<int> TextBaseline() const override;

 protected:
  void Paint() override;
  virtual System::AnsiString GetLabelText() const;
  void TextChanged() override;
  void FontChanged() override;
  void AdjustBounds();

 private:
  bool FAutoSize = true;
  bool FTransparent = false;
  TAlignment FAlignment = TAlignment::taLeftJustify;
};

// The label a form places: its caption in its font, sized to it while AutoSize is on.
class TLabel : public TCustomLabel {
  VCL_CLASS_INFO

  explicit TLabel(Classes::TComponent* AOwner);

  System::AnsiString Caption() const { return GetText(); }
  void SetCaption(const System::AnsiString& Value) { SetText(Value); }

 private:
  static const TypInfo::TPropInfo Published[];
};

// A line editor: one line of text with a caret. While it has the keys, the characters typed go
// in at the caret, Backspace and Delete take one out, and Left, Right, Home and End move the
// caret; the line scrolls to keep the caret in sight. Enter and Esc are left to its handlers.
class TEdit : public Controls::TWinControl {
  VCL_CLASS_INFO

  explicit TEdit(Classes::TComponent* AOwner);
  ~TEdit() override;

  System::AnsiString Text() const { return GetText(); }
  // A new text puts the caret at its end.
  void SetText(const System::AnsiString& Value);
  // The caret: the number of characters before it.
  int SelStart() const { return FSelStart; }
  void SetSelStart(int Value);

  void KeyPress(char& key) override;
  void KeyDown(EventLoop::TKey& key, EventLoop::TShiftState shift) override;
  // Pasted text goes in at the caret: its first line, without the control characters a line of
  // text cannot hold. A paste cut short is not put in.
  void Paste(Controls::TPaste& paste) override;
  // The line stands at the top, as typed text will when there is none yet.
  std::optional<int> TextBaseline() const override;

 protected:
  void Paint() override;

 private:
  static const TypInfo::TPropInfo Published[];
  void Replace(std::string text, int caret);

  int FSelStart = 0;
  int FScroll = 0;  // the first character in sight
};

}  // namespace StdCtrls
