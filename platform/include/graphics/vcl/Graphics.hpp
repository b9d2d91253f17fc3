#pragma once
#if !defined(VCL30_LAYER_GRAPHICS)
#error "vcl/Graphics.hpp is of the platform's graphics layer, which this code does not link"
#endif

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "vcl/Classes.hpp"
#include "vcl/Types.hpp"

namespace Graphics {

// A colour: 0x00BBGGRR, or a system colour (high bit set, low byte the system index). A type of
// its own, so that a colour property is streamed with the colours' names.
enum TColor : std::int32_t {};

constexpr TColor clBlack = TColor(0x000000);
constexpr TColor clMaroon = TColor(0x000080);
constexpr TColor clGreen = TColor(0x008000);
constexpr TColor clOlive = TColor(0x008080);
constexpr TColor clNavy = TColor(0x800000);
constexpr TColor clPurple = TColor(0x800080);
constexpr TColor clTeal = TColor(0x808000);
constexpr TColor clGray = TColor(0x808080);
constexpr TColor clSilver = TColor(0xC0C0C0);
constexpr TColor clRed = TColor(0x0000FF);
constexpr TColor clLime = TColor(0x00FF00);
constexpr TColor clYellow = TColor(0x00FFFF);
constexpr TColor clBlue = TColor(0xFF0000);
constexpr TColor clFuchsia = TColor(0xFF00FF);
constexpr TColor clAqua = TColor(0xFFFF00);
constexpr TColor clWhite = TColor(0xFFFFFF);
constexpr TColor clWindowText = TColor(static_cast<std::int32_t>(0x80000008u));
constexpr TColor clBtnFace = TColor(static_cast<std::int32_t>(0x8000000Fu));
constexpr TColor clWindow = TColor(static_cast<std::int32_t>(0x80000005u));
constexpr TColor clHighlight = TColor(static_cast<std::int32_t>(0x8000000Du));
constexpr TColor clHighlightText = TColor(static_cast<std::int32_t>(0x8000000Eu));
constexpr TColor clBtnShadow = TColor(static_cast<std::int32_t>(0x80000010u));

// The plain RGB value a colour stands for on screen.
std::uint32_t ColorToRGB(TColor color);

extern const TypInfo::TTypeInfo ColorType;
constexpr const TypInfo::TTypeInfo& TypeInfoOf(std::type_identity<TColor>) {
  return ColorType;
}

enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) FBits |= Bit(s);
  }
  constexpr bool Contains(TFontStyle s) const { return (FBits & Bit(s)) != 0; }
  constexpr std::uint8_t Bits() const { return FBits; }
  static constexpr TFontStyles FromBits(std::int64_t bits) {
    TFontStyles result;
    result.FBits = static_cast<std::uint8_t>(bits & 0x0F);
    return result;
  }
  friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

 private:
  static constexpr std::uint8_t Bit(TFontStyle s) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(s));
  }
  std::uint8_t FBits = 0;
};

extern const TypInfo::TTypeInfo FontStylesType;
constexpr const TypInfo::TTypeInfo& TypeInfoOf(std::type_identity<TFontStyles>) {
  return FontStylesType;
}

// "MS Sans Serif", one text that every font at its default shares: a control and its canvas each
// have a font, and a form of many controls would otherwise hold as many copies of the name.
const System::AnsiString& DefaultFontName();

// What a font draws with; backends and canvases take this plain value.
struct TFontData {
  System::AnsiString Name = DefaultFontName();
  int Height = -11;  // negative: the character height in pixels
  TColor Color = clWindowText;
  TFontStyles Style;
  friend bool operator==(const TFontData&, const TFontData&) = default;
};

class TFont : public Classes::TPersistent {
  VCL_CLASS_INFO

  TFont() = default;
  void Assign(const Classes::TPersistent* source) override;

  const TFontData& Data() const { return FData; }
  const System::AnsiString& Name() const { return FData.Name; }
  void SetName(const System::AnsiString& Value);
  int Height() const { return FData.Height; }
  void SetHeight(int Value);
  // The height in points, at 96 pixels an inch: a published property that form files never
  // store, since Height holds the same size in pixels; reading `Font.Size = 10` sets Height.
  int Size() const;
  void SetSize(int Value);
  TColor Color() const { return FData.Color; }
  void SetColor(TColor Value);
  TFontStyles Style() const { return FData.Style; }
  void SetStyle(TFontStyles Value);

  void SetOnChange(Classes::TNotifyEvent handler) { FOnChange = handler; }

 private:
  static const TypInfo::TPropInfo Published[];
  void Change(TFontData next);
  bool IsSizeStored() const { return false; }

  TFontData FData;
  Classes::TNotifyEvent FOnChange;
};

extern const TypInfo::TTypeInfo FontType;
constexpr const TypInfo::TTypeInfo& TypeInfoOf(std::type_identity<TFont*>) {
  return FontType;
}

// A picture that cannot be read: not a device-independent bitmap this platform knows.
class EInvalidGraphic : public System::Exception {
  using Exception::Exception;
};

// A picture of Width x Height pixels, each a plain colour 0xRRGGBB, row 0 at the top; made from
// a device-independent bitmap, the form in which a library carries a bitmap resource (the
// palette picture of a component class, named after the class in capitals).
class TBitmap : public Classes::TPersistent {
  VCL_CLASS_INFO

  TBitmap() = default;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  std::uint32_t Pixel(int x, int y) const {
    return FPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) +
                   static_cast<std::size_t>(x)];
  }
  std::span<const std::uint32_t> Pixels() const { return FPixels; }

  // Reads a device-independent bitmap without a file header: its information header, its colour
  // table and its rows (1, 4 or 8 bits a pixel through the table, 24 or 32 bits a pixel direct,
  // uncompressed, rows bottom-up or top-down). EInvalidGraphic says what does not fit, and the
  // bitmap is left as it was.
  void LoadFromDIB(std::span<const std::uint8_t> data);
  // The bitmap resource `name` of a loaded library; EInvalidGraphic when it has none.
  void LoadFromResourceName(const void* module, std::string_view name);

  void Assign(const Classes::TPersistent* source) override;

 private:
  int FWidth = 0;
  int FHeight = 0;
  System::TList<std::uint32_t> FPixels;
};

// What a paint draws on; each backend provides one.
class TSurface {
 public:
  virtual ~TSurface() = default;
  virtual void FillRect(const Types::TRect& rect, TColor color) = 0;
  virtual void TextOut(int x, int y, std::string_view text, const TFontData& font) = 0;
  virtual Types::TSize TextExtent(std::string_view text, const TFontData& font) = 0;
  // How far below the top of a line of text, as TextOut draws it at y, its letters stand: the
  // row of the text's baseline. Unless a surface measures it, as the plain measure has it.
  virtual int TextAscent(const TFontData& font);
  // A mark as small as the surface shows at (x, y): a pixel, unless a surface marks it its way.
  virtual void Dot(int x, int y, TColor color);
  // Draws `picture` scaled to fill `rect`, as near as the surface can.
  virtual void StretchDraw(const Types::TRect& rect, const TBitmap& picture) = 0;
  // Asked at the start of a paint that draws only `rect` again: whether the surface keeps what
  // the control drew elsewhere at its last paint. One that does not has the control drawn whole.
  virtual bool KeepsAllBut(const Types::TRect& /*rect*/) { return false; }
};

// The surface of the screen in use, for measuring text outside a paint. Until a screen is set,
// text measures as the headless screen measures it: each character half as wide as the font is
// high, so sizes are exact and the same everywhere.
TSurface& ScreenSurface();
// The application sets the surface of its backend here; null puts the plain measure back.
void SetScreenSurface(TSurface* surface) noexcept;
// The plain measure itself, for backends that measure text that way.
Types::TSize PlainTextExtent(std::string_view text, const TFontData& font);
// The plain measure's baseline: below the line's top pixel, the font's height less the fifth of
// it that hangs below the letters.
int PlainTextAscent(const TFontData& font);

// Draws on a surface, in the coordinates of the control that owns the canvas.
class TCanvas : public Classes::TPersistent {
  VCL_CLASS_INFO

  TCanvas();
  ~TCanvas() override;

  TFont* Font() { return &FFont; }
  const TFont* Font() const { return &FFont; }
  TColor BrushColor() const { return FBrushColor; }
  void SetBrushColor(TColor color) { FBrushColor = color; }

  // Binds the canvas to a surface for the length of one paint; `origin` is where the
  // canvas's (0, 0) lies on the surface.
  void Bind(TSurface* surface, Types::TPoint origin);

  // Whether this paint may draw only `rect`, the rest of the last drawing kept (TSurface).
  bool KeepsAllBut(const Types::TRect& rect);
  void FillRect(const Types::TRect& rect);
  // The least mark the surface shows, in the brush's colour.
  void Dot(int x, int y);
  void TextOut(int x, int y, std::string_view text);
  Types::TSize TextExtent(std::string_view text);
  // The picture at its own size with its top left at (x, y), or scaled to fill `rect`.
  void Draw(int x, int y, const TBitmap& picture);
  void StretchDraw(const Types::TRect& rect, const TBitmap& picture);

 private:
  TSurface& Surface();

  // In place: a canvas never hands its font over, and each control that draws has a canvas.
  TFont FFont;
  TColor FBrushColor = clWhite;
  TSurface* FSurface = nullptr;
  Types::TPoint FOrigin;
};

}  // namespace Graphics
