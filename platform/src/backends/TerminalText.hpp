#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Backends.hpp"
#include "vcl/SysUtils.hpp"

// How the terminal backend and the pictures it writes turn cells into a terminal's text: its
// colours as far as the terminal shows them, its characters in the locale's encoding.
namespace Backends {

// The colour a cell shows for a platform colour: the terminal's own text colour stands for the
// system's window text (-1); any other colour is shown as itself, 0xRRGGBB.
std::int32_t CellColor(Graphics::TColor color);
// A colour as 0xRRGGBB, a system colour as the system shows it; never the terminal's own.
std::int32_t RealColor(Graphics::TColor color);

// Whether the locale (LC_ALL, LC_CTYPE, LANG) says the terminal takes UTF-8.
bool LocaleIsUtf8();
using SysUtils::AppendUtf8;

// The SGR sequence that sets a cell's colours and style, made in place: the terminal's frames
// compare and write one for each cell they change, with nothing allocated. The longest (four
// styles, two 24-bit colours, reverse) is well within its room.
class TSgr {
 public:
  void Set(const TTerminalBackend::TCell& cell, TTerminalColors colors, std::uint8_t styles = 0x0F,
           bool reverse = false);
  std::string_view View() const { return {FText, FLength}; }
  bool Empty() const { return FLength == 0; }
  friend bool operator==(const TSgr& a, const TSgr& b) { return a.View() == b.View(); }

  void Append(std::string_view text);
  void AppendNumber(int value);

 private:
  char FText[64];
  std::uint8_t FLength = 0;
};

// The SGR sequence that sets a cell's colours and style, from a reset on: of its styles those in
// `styles` (Graphics::TFontStyles bits), the ones the terminal shows.
std::string Attributes(const TTerminalBackend::TCell& cell, TTerminalColors colors,
                       std::uint8_t styles = 0x0F);

// A picture in `columns` x `rows` cells, each cell showing two pixels, one above the other, as an
// upper half block in the upper pixel's colour over the lower pixel's. Without colour the half
// blocks mark where the picture is dark; without UTF-8 a cell shows a space in the mean of its two
// colours, or a `#` where it is dark.
std::vector<TTerminalBackend::TCell> HalfBlockCells(const Graphics::TBitmap& picture, int columns,
                                                    int rows, TTerminalColors colors, bool utf8);

}  // namespace Backends
