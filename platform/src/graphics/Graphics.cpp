/*
 * Holds the font, the canvas and the colour lookup that drawing goes through, with the type data
 * that publishes the font's properties. A canvas adds its origin to what it is given and passes it
 * to the bound surface with its own brush colour or font. Every font setter builds a changed copy
 * of the data and hands it to Change, the one place that stores it and notifies. Text can be
 * measured without a bound surface, through the screen's surface or, before one is set, by a plain
 * rule based on the font's height.
 */
#include "vcl/Graphics.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Graphics {

namespace {

constexpr TypInfo::TIdentMapEntry ColorIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clWindowText, "clWindowText"},
    {clBtnFace, "clBtnFace"},
    {clWindow, "clWindow"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnShadow, "clBtnShadow"},
};

constexpr std::string_view FontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Measures and draws nothing: what text measures before any screen is set.
class TPlainMeasure final : public TSurface {
 public:
  void FillRect(const Types::TRect&, TColor) override {}
  void TextOut(int, int, std::string_view, const TFontData&) override {}
  Types::TSize TextExtent(std::string_view text, const TFontData& font) override {
    return PlainTextExtent(text, font);
  }
  void StretchDraw(const Types::TRect&, const TBitmap&) override {}
};

// Null until SetScreenSurface is called, and again after it is called with null; ScreenSurface
// then answers with the plain measure.
TSurface* screen = nullptr;

// The font's data with one field changed, the rest kept.
template <class T, class V>
TFontData With(TFontData data, T TFontData::*field, const V& value) {
  // The parameter is a copy, so the font's own data stays as it was and Change can still compare
  // old with new.
  data.*field = value;
  return data;
}

}  // namespace

// Each byte of the text counts as one cell about half as wide as the font is high, so the result
// does not depend on installed fonts. Five bytes at Height -11 give a width of 5 * 6 = 30 and a
// height of 13.
Types::TSize PlainTextExtent(std::string_view text, const TFontData& font) {
  // Any height a stored font may hold, the most negative included, measures without overflow.
  const std::int64_t height =
      std::min<std::int64_t>(std::abs(std::int64_t{font.Height}), std::numeric_limits<int>::max());
  // With both factors held to the int range, the 64-bit product below cannot overflow.
  const auto length = static_cast<std::int64_t>(
      std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()));
  return {Types::Saturated(length * ((height + 1) / 2)), Types::Saturated(height + 2)};
}

// The baseline lies one pixel plus about four fifths of the height below the top: Height -11 gives
// 1 + 11 - 2 = 10, within the 13 that PlainTextExtent reports.
int PlainTextAscent(const TFontData& font) {
  const std::int64_t height =
      std::min<std::int64_t>(std::abs(std::int64_t{font.Height}), std::numeric_limits<int>::max());
  return Types::Saturated(1 + height - height / 5);
}

int TSurface::TextAscent(const TFontData& font) {
  return PlainTextAscent(font);
}

// The right and bottom edges are exclusive, so one pixel spans x to x + 1; the saturating sum
// keeps that from overflowing at the largest int.
void TSurface::Dot(int x, int y, TColor color) {
  FillRect({x, y, Types::SaturatingAdd(x, 1), Types::SaturatingAdd(y, 1)}, color);
}

TSurface& ScreenSurface() {
  static TPlainMeasure plain;
  return screen != nullptr ? *screen : plain;
}

// Only the pointer is kept: the surface has to stay alive until another one or null is set.
void SetScreenSurface(TSurface* surface) noexcept {
  screen = surface;
}

constinit const TypInfo::TTypeInfo ColorType{
    "TColor", TypInfo::TTypeKind::Integer, {}, ColorIdents};
constinit const TypInfo::TTypeInfo FontStylesType{"TFontStyles", TypInfo::TTypeKind::Set,
                                                  FontStyleNames};

// A colour that is not negative holds its own value in the low 24 bits. A negative one names a
// system colour by its low byte, and an index without a case gets the same grey as the button
// shadow. Blue is the high byte of the result, as navy's 0x800000 shows, the reverse of the order
// in which Bitmap.cpp packs its pixels.
std::uint32_t ColorToRGB(TColor color) {
  if (color >= 0)
    return static_cast<std::uint32_t>(color) & 0xFFFFFF;
  switch (static_cast<std::uint32_t>(color) & 0xFF) {
    case 0x05:  // window
      return 0xFFFFFF;
    case 0x08:  // window text
      return 0x000000;
    case 0x0D:  // highlight: what is chosen, navy
      return 0x800000;
    case 0x0E:  // the text of what is chosen
      return 0xFFFFFF;
    case 0x0F:  // button face
      return 0xC0C0C0;
    case 0x10:  // button shadow
      return 0x808080;
    default:
      return 0x808080;
  }
}

// What a font can be: 1 to 1638 points, as Size says it, or the same in pixels at 96 an inch as
// Height says it (negative for the character's height, positive for the cell's; 0 the default).
constexpr int MaxFontPoints = 1638;
constinit const TypInfo::TTypeInfo FontSizeType{
    "Integer", TypInfo::TTypeKind::Integer, {}, {}, nullptr, 1, MaxFontPoints};
// The bounds come to 1638 * 96 / 72 = 2184 pixels either way. They belong to the published
// properties; SetHeight and SetSize do not test them.
constinit const TypInfo::TTypeInfo FontHeightType{"Integer",
                                                  TypInfo::TTypeKind::Integer,
                                                  {},
                                                  {},
                                                  nullptr,
                                                  -(MaxFontPoints * 96 / 72),
                                                  MaxFontPoints * 96 / 72};

const System::AnsiString& DefaultFontName() {
  static const System::AnsiString name = "MS Sans Serif";
  return name;
}

constinit const TypInfo::TPropInfo TFont::Published[] = {
    TypInfo::Property<&TFont::Color, &TFont::SetColor>("Color"),
    TypInfo::InRange(TypInfo::Property<&TFont::Height, &TFont::SetHeight>("Height"),
                     FontHeightType),
    TypInfo::Property<&TFont::Name, &TFont::SetName>("Name"),
    TypInfo::InRange(TypInfo::Property<&TFont::Size, &TFont::SetSize, &TFont::IsSizeStored>(
                         "Size", TypInfo::NoDefault, "never: Height holds the same size"),
                     FontSizeType),
    TypInfo::Property<&TFont::Style, &TFont::SetStyle>("Style"),
};
constinit const TypInfo::TClassInfo TFont::ClassInfo{"TFont", "Graphics", &TPersistent::ClassInfo,
                                                     nullptr, Published};
constinit const TypInfo::TTypeInfo FontType{
    "TFont", TypInfo::TTypeKind::Class, {}, {}, &TFont::ClassInfo};

// All fields go through a single Change, so copying a font notifies at most once, and copying an
// equal one not at all.
void TFont::Assign(const Classes::TPersistent* source) {
  if (const auto* font = dynamic_cast<const TFont*>(source)) {
    Change(font->FData);
    return;
  }
  TPersistent::Assign(source);
}

// Equal data returns early, so setting a property to its present value does not notify. The new
// data is stored before the handler runs, so the handler sees the font as changed.
void TFont::Change(TFontData next) {
  if (next == FData)
    return;
  FData = std::move(next);
  if (FOnChange)
    FOnChange(this);
}

void TFont::SetName(const System::AnsiString& Value) {
  Change(With(FData, &TFontData::Name, Value));
}

void TFont::SetHeight(int Value) {
  Change(With(FData, &TFontData::Height, Value));
}

// Points and pixels at 96 pixels an inch, rounded as the platform's MulDiv rounds; a size
// beyond what an int holds is held to its range.
int TFont::Size() const {
  // Height -11 is 8.25 points and reads as 8, and so does Height -10 at 7.5: several heights share
  // one size. A positive Height gives a negative size.
  return Types::Saturated(std::llround(-static_cast<double>(FData.Height) * 72.0 / 96.0));
}

void TFont::SetSize(int Value) {
  // Only Height is stored. Size 8 is 10.67 pixels, rounds to 11 and is kept as Height -11, the
  // minus sign marking a character height.
  SetHeight(Types::Saturated(-std::llround(Value * 96.0 / 72.0)));
}

void TFont::SetColor(TColor Value) {
  Change(With(FData, &TFontData::Color, Value));
}

void TFont::SetStyle(TFontStyles Value) {
  Change(With(FData, &TFontData::Style, Value));
}

constinit const TypInfo::TClassInfo TCanvas::ClassInfo{"TCanvas", "Graphics",
                                                       &TPersistent::ClassInfo, nullptr};
TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

// The origin is where the canvas's own 0, 0 falls on the surface. Binding null makes drawing
// throw, while text can still be measured.
void TCanvas::Bind(TSurface* surface, Types::TPoint origin) {
  FSurface = surface;
  FOrigin = origin;
}

// Drawing calls come through here, so an unbound canvas raises an exception instead of following a
// null pointer.
TSurface& TCanvas::Surface() {
  if (FSurface == nullptr)
    throw System::EInvalidOperation("Canvas does not allow drawing");
  return *FSurface;
}

bool TCanvas::KeepsAllBut(const Types::TRect& rect) {
  return Surface().KeepsAllBut(Types::Offset(rect, FOrigin));
}

void TCanvas::FillRect(const Types::TRect& rect) {
  Surface().FillRect(Types::Offset(rect, FOrigin), FBrushColor);
}

void TCanvas::Dot(int x, int y) {
  Surface().Dot(Types::SaturatingAdd(x, FOrigin.X), Types::SaturatingAdd(y, FOrigin.Y),
                FBrushColor);
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  Surface().TextOut(Types::SaturatingAdd(x, FOrigin.X), Types::SaturatingAdd(y, FOrigin.Y), text,
                    FFont.Data());
}

// Measuring needs no origin and does not throw when unbound: it falls back on the screen's
// surface, so layout can be worked out before there is anything to draw on.
Types::TSize TCanvas::TextExtent(std::string_view text) {
  return (FSurface ? *FSurface : ScreenSurface()).TextExtent(text, FFont.Data());
}

void TCanvas::Draw(int x, int y, const TBitmap& picture) {
  StretchDraw(
      {x, y, Types::SaturatingAdd(x, picture.Width()), Types::SaturatingAdd(y, picture.Height())},
      picture);
}

// An empty picture returns before the surface is asked for, so it draws nothing and does not throw
// even on an unbound canvas. Draw relies on this too.
void TCanvas::StretchDraw(const Types::TRect& rect, const TBitmap& picture) {
  if (picture.Empty())
    return;
  Surface().StretchDraw(Types::Offset(rect, FOrigin), picture);
}

}  // namespace Graphics
