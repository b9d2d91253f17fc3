#include "backends/TerminalCapabilities.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>

namespace Backends {

namespace {

// A capability's string without the delays ($<5>) that old terminals needed: they are for
// tputs to turn into padding, never to be written, and no terminal today waits for them.
std::string WithoutDelays(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "$<") == 0) {
      const std::size_t end = text.find('>', i);
      if (end != std::string_view::npos && text.find_first_not_of("0123456789.*/", i + 2) == end) {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A string capability of the entry now loaded; empty when it has none.
std::string StringOf(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1))
    return {};
  return WithoutDelays(value);
}

int NumberOf(const char* name) {
  return tigetnum(name);
}

bool Set(const char* name) {
  return std::getenv(name) != nullptr;
}

// Loads TERM's entry for as long as this lives; whatever entry was current before comes back.
class TLoadedEntry {
 public:
  TLoadedEntry() : FBefore(cur_term) {
    int failure = 0;
    // The output is no matter here: sizes come from the terminal itself.
    FLoaded = setupterm(nullptr, -1, &failure) == OK;
  }
  ~TLoadedEntry() {
    TERMINAL* loaded = cur_term;
    set_curterm(FBefore);
    if (FLoaded && loaded != FBefore)
      del_curterm(loaded);
  }
  TLoadedEntry(const TLoadedEntry&) = delete;
  TLoadedEntry& operator=(const TLoadedEntry&) = delete;

  bool Loaded() const { return FLoaded; }

 private:
  TERMINAL* FBefore;
  bool FLoaded = false;
};

TTerminalColors ColorsOf(int count, bool ansi) {
  if (!ansi || Set("NO_COLOR") || count < 8)
    return TTerminalColors::None;
  const char* colorTerm = std::getenv("COLORTERM");
  const std::string_view depth = colorTerm ? colorTerm : "";
  if (depth == "truecolor" || depth == "24bit")
    return TTerminalColors::TrueColor;
  if (count >= 256)
    return TTerminalColors::Palette256;
  return count >= 16 ? TTerminalColors::Basic : TTerminalColors::Basic8;
}

std::string Formatted(const std::string& cup, int column, int row) {
  const char* filled = tiparm(cup.c_str(), row, column);
  return filled ? WithoutDelays(filled) : "";
}

void AppendDecimal(std::string& out, int value) {
  char digits[12];
  const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), value);
  out.append(digits, end.ptr);
}

void AppendFormed(std::string& out, const TTerminalCapabilities::TCursorForm& form, int column,
                  int row) {
  out += form.Before;
  AppendDecimal(out, (form.RowFirst ? row : column) + form.First);
  out += form.Between;
  AppendDecimal(out, (form.RowFirst ? column : row) + form.First);
  out += form.After;
}

// The shape of `cup`: found from one move, and taken only when it gives what terminfo gives for
// every cell tried, the corners of a large terminal among them.
TTerminalCapabilities::TCursorForm FormOf(const std::string& cup) {
  constexpr int Column = 57;
  constexpr int Row = 13;
  const std::string probe = Formatted(cup, Column, Row);
  TTerminalCapabilities::TCursorForm form;
  for (const int first : {1, 0}) {
    const std::string row = std::to_string(Row + first);
    const std::string column = std::to_string(Column + first);
    const std::size_t rowAt = probe.find(row);
    const std::size_t columnAt = probe.find(column);
    if (rowAt == std::string::npos || columnAt == std::string::npos)
      continue;
    form.First = first;
    form.RowFirst = rowAt < columnAt;
    const std::size_t firstAt = std::min(rowAt, columnAt);
    const std::size_t secondAt = std::max(rowAt, columnAt);
    const std::size_t firstLength = form.RowFirst ? row.size() : column.size();
    if (firstAt + firstLength > secondAt)
      continue;
    form.Before = probe.substr(0, firstAt);
    form.Between = probe.substr(firstAt + firstLength, secondAt - firstAt - firstLength);
    form.After = probe.substr(secondAt + (form.RowFirst ? column.size() : row.size()));
    constexpr std::pair<int, int> Tried[] = {{0, 0},   {9, 9},        {99, 0},       {0, 99},
                                             {79, 23}, {Column, Row}, {Row, Column}, {999, 499}};
    form.Known = std::all_of(std::begin(Tried), std::end(Tried), [&](auto cell) {
      std::string formed;
      AppendFormed(formed, form, cell.first, cell.second);
      return formed == Formatted(cup, cell.first, cell.second);
    });
    if (form.Known)
      return form;
  }
  return {};
}

}  // namespace

void TTerminalCapabilities::AppendMoveTo(std::string& out, int column, int row) const {
  if (CursorForm.Known) {
    AppendFormed(out, CursorForm, column, row);
  } else {
    out += Formatted(CursorAddress, column, row);
  }
}

TTerminalCapabilities ReadTerminalCapabilities() {
  TTerminalCapabilities caps;
  // setupterm would take an empty TERM for the entry of its own default.
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    return caps;
  const TLoadedEntry entry;
  if (!entry.Loaded())
    return caps;
  caps.CursorAddress = StringOf("cup");
  if (!caps.Addressable())
    return caps;
  caps.CursorForm = FormOf(caps.CursorAddress);
  caps.Clear = StringOf("clear");
  caps.ClearLine = StringOf("el");
  caps.HideCursor = StringOf("civis");
  caps.ShowCursor = StringOf("cnorm");
  caps.EnterScreen = StringOf("smcup");
  caps.LeaveScreen = StringOf("rmcup");
  caps.ReportsMouse = !StringOf("kmous").empty();
  caps.Attributes = !StringOf("sgr0").empty();
  if (!caps.Attributes)
    return caps;
  constexpr std::array<std::pair<const char*, Graphics::TFontStyle>, 4> StyleCapabilities = {{
      {"bold", Graphics::TFontStyle::fsBold},
      {"sitm", Graphics::TFontStyle::fsItalic},
      {"smul", Graphics::TFontStyle::fsUnderline},
      {"smxx", Graphics::TFontStyle::fsStrikeOut},
  }};
  for (const auto& [name, style] : StyleCapabilities) {
    if (!StringOf(name).empty())
      caps.Styles |= Graphics::TFontStyles{style}.Bits();
  }
  caps.Reverse = !StringOf("rev").empty();
  // The colours are written as SGR parameters, as a terminal whose setaf is an SGR takes them.
  const std::string foreground = StringOf("setaf");
  caps.Colors = ColorsOf(NumberOf("colors"), foreground.rfind("\x1b[", 0) == 0);
  return caps;
}

bool TerminalCanDraw(int outputFd) {
  return isatty(outputFd) && ReadTerminalCapabilities().Addressable();
}

TTerminalColors TerminalColors() {
  return ReadTerminalCapabilities().Colors;
}

}  // namespace Backends
