/*
 * Turns cells and pictures into terminal output: SGR sequences for a cell's look, and half-block
 * characters that fit two pixels into one cell. A picture passes through HalfBlockCells, which
 * samples it into cells, and then HalfBlockPicture, which asks Attributes for each cell's sequence
 * and writes it only where it changes. Attributes relies on TSgr::Set, which reduces 0xRRGGBB
 * colours to what the terminal can show. A negative colour stands for the terminal's own and gets
 * no code.
 */
#include "backends/TerminalText.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <span>
#include <unordered_map>

namespace Backends {

namespace {

// The sixteen colours every colour terminal has, as their SGR codes and usual values.
struct TBasicColor {
  int Code;
  std::uint32_t Rgb;
};
// The eight plain colours must stay ahead of the eight bright ones, since NearestBasic searches
// only the front of this table for Basic8.
constexpr std::array<TBasicColor, 16> BasicColors = {{
    {30, 0x000000},
    {31, 0x800000},
    {32, 0x008000},
    {33, 0x808000},
    {34, 0x000080},
    {35, 0x800080},
    {36, 0x008080},
    {37, 0xC0C0C0},
    {90, 0x808080},
    {91, 0xFF0000},
    {92, 0x00FF00},
    {93, 0xFFFF00},
    {94, 0x0000FF},
    {95, 0xFF00FF},
    {96, 0x00FFFF},
    {97, 0xFFFFFF},
}};
// A background's code is its foreground's plus this.
constexpr int BackgroundOffset = 10;

constexpr char32_t UpperHalfBlock = U'\u2580';
constexpr char32_t LowerHalfBlock = U'\u2584';
constexpr char32_t FullBlock = U'\u2588';

int Channel(std::uint32_t rgb, int shift) {
  return static_cast<int>((rgb >> shift) & 0xFF);
}

// The nearest of the first `count` basic colours.
int NearestBasic(std::uint32_t rgb, std::size_t count) {
  int best = 0;
  long bestDistance = -1;
  for (const TBasicColor& c : std::span(BasicColors).first(count)) {
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      const long d = Channel(rgb, shift) - Channel(c.Rgb, shift);
      distance += d * d;
    }
    // The strict comparison keeps the earlier entry on a tie. For 0xFF0000 the first eight entries
    // give 31, at distance 127 * 127 = 16129, while all sixteen give 91 at distance 0.
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = c.Code;
    }
  }
  return best;
}

// Rounds each channel to a level from 0 to 5 and indexes the colour cube, so the result lies
// between 16 and 231. For 0xFF8000 the levels are 5, 3 and 0, giving 16 + 180 + 18 = 214.
int Palette256(std::uint32_t rgb) {
  auto level = [&](int shift) { return (Channel(rgb, shift) * 5 + 127) / 255; };
  return 16 + 36 * level(16) + 6 * level(8) + level(0);
}

// Appends the SGR parameters of a colour in the foreground (38, or the basic code) or
// background (48).
void AppendColorCode(TSgr& sgr, std::uint32_t rgb, TTerminalColors colors, bool background) {
  switch (colors) {
    case TTerminalColors::None:
      return;
    case TTerminalColors::Basic8:
    case TTerminalColors::Basic:
      // The parameter starts with its separator because Set has already written the reset's 0. A
      // background turns 31 into 41 and 91 into 101.
      sgr.Append(";");
      sgr.AppendNumber(NearestBasic(rgb, colors == TTerminalColors::Basic8 ? 8 : 16) +
                       (background ? BackgroundOffset : 0));
      return;
    case TTerminalColors::Palette256:
      sgr.Append(background ? ";48;5;" : ";38;5;");
      sgr.AppendNumber(Palette256(rgb));
      return;
    case TTerminalColors::TrueColor:
      sgr.Append(background ? ";48;2;" : ";38;2;");
      sgr.AppendNumber(Channel(rgb, 16));
      sgr.Append(";");
      sgr.AppendNumber(Channel(rgb, 8));
      sgr.Append(";");
      sgr.AppendNumber(Channel(rgb, 0));
      return;
  }
}

// The weights add up to 1000, so the limit is a brightness of 128 out of 255: pure red (76245) is
// dark, pure green (149685) is not.
bool Dark(std::uint32_t rgb) {
  return 299 * Channel(rgb, 16) + 587 * Channel(rgb, 8) + 114 * Channel(rgb, 0) < 128'000;
}

// Averages channel by channel, rounding down, so that no carry spills into a neighbour: 0xFF0000
// and 0x0000FF give 0x7F007F.
std::uint32_t Mean(std::uint32_t a, std::uint32_t b) {
  std::uint32_t mean = 0;
  for (int shift : {16, 8, 0}) {
    mean |= static_cast<std::uint32_t>((Channel(a, shift) + Channel(b, shift)) / 2) << shift;
  }
  return mean;
}

}  // namespace

std::int32_t CellColor(Graphics::TColor color) {
  if (color == Graphics::clWindowText)
    return -1;
  return RealColor(color);
}

// Swaps the red and blue bytes of the 0xBBGGRR value and drops anything above 24 bits, so the
// result is never negative and cannot be mistaken for CellColor's -1.
std::int32_t RealColor(Graphics::TColor color) {
  const std::uint32_t bgr = Graphics::ColorToRGB(color);
  return static_cast<std::int32_t>(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
}

bool LocaleIsUtf8() {
  return SysUtils::LocaleEncoding() == SysUtils::TTextEncoding::Utf8;
}

// Text past the end of the buffer is cut off silently. The longest sequence Set builds takes 48 of
// the 64 bytes.
void TSgr::Append(std::string_view text) {
  const std::size_t room = sizeof FText - FLength;
  const std::size_t taken = std::min(room, text.size());
  std::memcpy(FText + FLength, text.data(), taken);
  FLength = static_cast<std::uint8_t>(FLength + taken);
}

void TSgr::AppendNumber(int value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  Append({digits, static_cast<std::size_t>(end - digits)});
}

void TSgr::Set(const TTerminalBackend::TCell& cell, TTerminalColors colors, std::uint8_t styles,
               bool reverse) {
  FLength = 0;
  // Starting from a reset makes the sequence independent of what was set before, so equal
  // sequences mean an equal look, and a colour left out falls back to the terminal's default.
  Append("\x1b[0");
  constexpr std::array<std::pair<Graphics::TFontStyle, const char*>, 4> StyleCodes = {{
      {Graphics::TFontStyle::fsBold, ";1"},
      {Graphics::TFontStyle::fsItalic, ";3"},
      {Graphics::TFontStyle::fsUnderline, ";4"},
      {Graphics::TFontStyle::fsStrikeOut, ";9"},
  }};
  const Graphics::TFontStyles style = Graphics::TFontStyles::FromBits(cell.Style & styles);
  for (const auto& [s, code] : StyleCodes) {
    if (style.Contains(s))
      Append(code);
  }
  if (cell.Color >= 0)
    AppendColorCode(*this, static_cast<std::uint32_t>(cell.Color), colors, false);
  if (cell.Background >= 0)
    AppendColorCode(*this, static_cast<std::uint32_t>(cell.Background), colors, true);
  if (reverse)
    Append(";7");
  Append("m");
}

std::string Attributes(const TTerminalBackend::TCell& cell, TTerminalColors colors,
                       std::uint8_t styles) {
  TSgr sgr;
  sgr.Set(cell, colors, styles);
  return std::string(sgr.View());
}

std::vector<TTerminalBackend::TCell> HalfBlockCells(const Graphics::TBitmap& picture, int columns,
                                                    int rows, TTerminalColors colors, bool utf8) {
  std::vector<TTerminalBackend::TCell> cells;
  if (picture.Empty() || columns <= 0 || rows <= 0)
    return cells;
  cells.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  // How often each colour occurs: a picture shown smaller than it is keeps its rare colours (a
  // clock's one red hand) where it can, never only its commonest (the ground).
  std::unordered_map<std::uint32_t, std::size_t> counts;
  for (const std::uint32_t pixel : picture.Pixels()) ++counts[pixel];
  // Each half cell shows, of the pixels it covers, the one of the rarest colour; a half cell
  // smaller than a pixel shows the pixel under its middle.
  auto sample = [&](int column, int halfRow) {
    // Neighbouring cells share their boundaries, so shrinking skips no pixel: a width of 10 in 4
    // columns splits at 0, 2, 5, 7 and 10.
    const auto from = [](long long index, long long count, long long size) {
      return static_cast<int>(index * size / count);
    };
    const int left = from(column, columns, picture.Width());
    const int top = from(halfRow, 2LL * rows, picture.Height());
    const int right = std::max(from(column + 1, columns, picture.Width()), left + 1);
    const int bottom = std::max(from(halfRow + 1, 2LL * rows, picture.Height()), top + 1);
    if (right - left == 1 && bottom - top == 1) {
      // The middle can lie in another pixel than the left edge: with a width of 2 in 3 columns,
      // column 1 starts in pixel 0 but its middle is in pixel 1.
      const int x = static_cast<int>((2LL * column + 1) * picture.Width() / (2LL * columns));
      const int y = static_cast<int>((2LL * halfRow + 1) * picture.Height() / (4LL * rows));
      return picture.Pixel(x, y);
    }
    std::uint32_t rarest = picture.Pixel(left, top);
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const std::uint32_t pixel = picture.Pixel(x, y);
        // Among equally rare colours the first one met, row by row, stays.
        if (counts[pixel] < counts[rarest])
          rarest = pixel;
      }
    }
    return rarest;
  };
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::uint32_t upper = sample(column, 2 * row);
      const std::uint32_t lower = sample(column, 2 * row + 1);
      TTerminalBackend::TCell cell;
      if (colors == TTerminalColors::None) {
        const bool top = Dark(upper);
        const bool bottom = Dark(lower);
        if (!utf8) {
          cell.Glyph = top || bottom ? U'#' : U' ';
        } else {
          cell.Glyph = top && bottom ? FullBlock
                       : top         ? UpperHalfBlock
                       : bottom      ? LowerHalfBlock
                                     : U' ';
        }
      } else if (utf8) {
        cell.Glyph = UpperHalfBlock;
        cell.Color = static_cast<std::int32_t>(upper);
        cell.Background = static_cast<std::int32_t>(lower);
      } else {
        // A space shows nothing but its background, so one colour has to stand for both halves.
        cell.Glyph = U' ';
        cell.Background = static_cast<std::int32_t>(Mean(upper, lower));
      }
      cells.push_back(cell);
    }
  }
  return cells;
}

std::string HalfBlockPicture(const Graphics::TBitmap& picture, int columns, int rows,
                             TTerminalColors colors, bool utf8) {
  const std::vector<TTerminalBackend::TCell> cells =
      HalfBlockCells(picture, columns, rows, colors, utf8);
  std::string out;
  // HalfBlockCells returns nothing for an empty picture or size; the check keeps the loop from
  // indexing into that, and the result is an empty string.
  for (int row = 0; row < rows && !cells.empty(); ++row) {
    std::string current;
    for (int column = 0; column < columns; ++column) {
      const auto& cell = cells[static_cast<std::size_t>(row * columns + column)];
      std::string wanted = Attributes(cell, colors);
      // Without colour nothing is written here and `current` stays empty, so the row gets no
      // closing reset either.
      if (wanted != current && colors != TTerminalColors::None) {
        out += wanted;
        current = std::move(wanted);
      }
      AppendUtf8(out, cell.Glyph);
    }
    if (!current.empty())
      out += "\x1b[0m";
    out += '\n';
  }
  return out;
}

std::string TerminalPicture(const Graphics::TBitmap& picture) {
  // One column per pixel and one row per two, rounded up for an odd height: 5 pixel rows take 3
  // rows, whose six halves show pixel rows 0, 1, 2, 2, 3 and 4.
  return HalfBlockPicture(picture, picture.Width(), (picture.Height() + 1) / 2, TerminalColors(),
                          LocaleIsUtf8());
}

}  // namespace Backends
