/*
 * Turns form file text into tokens, one at a time as the caller asks for them. The constructor
 * first walks the whole text to refuse control bytes and count object lines, so no token exists
 * before that check has passed. After it, Peek and Next draw on Scan, which skips blanks, notes
 * where the token starts and picks a scanner by the first byte. They share one cursor, FOffset
 * with FLine and FColumn, and a peeked token leaves it already past that token. The text is held
 * as a view, so its owner must keep it alive as long as the lexer.
 */
#include "streaming/FormLexer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "vcl/Classes.hpp"
#include "vcl/SysUtils.hpp"

namespace Streaming {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// The -1 also answers the '\0' that At gives past the end, and it stops the digit loop in
// ScanInteger.
int HexValue(char c) {
  if (IsDigit(c))
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}
// What may follow a number directly and makes it no number: 1e3, 8px, 1.5, $FFG.
bool RunsOn(char c) {
  // A '-' is not among these, so `1-2` reads as two integers, 1 and -2.
  return IsLetter(c) || IsDigit(c) || c == '.' || c == '$';
}
// Tabs and line ends are text; every other control byte marks a file that is not text.
bool IsControl(char c) {
  // Where char is signed, a byte from 128 up would compare as below 32 without the cast; such
  // bytes must pass here, since strings may hold them.
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 32 && c != '\t' && c != '\n' && c != '\r') || byte == 127;
}

std::string Hex(char c) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

TFormLexer::TFormLexer(std::string_view text, std::string_view fileName)
    : FText(text), FFileName(fileName) {
  // The fewest bytes an object is written in: `object a:b`, a line end, `end`, a line end.
  constexpr std::size_t FewestObjectBytes = 15;
  int line = 1;
  std::size_t lineStartsAt = 0;
  bool onlyBlanks = true;  // so far on this line
  for (std::size_t i = 0; i < FText.size(); ++i) {
    const char c = FText[i];
    if (c == '\n') {
      ++line;
      lineStartsAt = i + 1;
      onlyBlanks = true;
      continue;
    }
    if (IsControl(c)) {
      Fail(line, static_cast<int>(i - lineStartsAt) + 1,
           "expected a text form file, found byte " + Hex(c));
    }
    if (onlyBlanks && c != ' ' && c != '\t') {
      onlyBlanks = false;
      // The byte after the word must be a blank, so a line that opens with `objects` is not
      // counted.
      if ((c == 'o' || c == 'O') && SysUtils::SameText(FText.substr(i, 6), "object") &&
          (At(i + 6) == ' ' || At(i + 6) == '\t')) {
        ++FObjectLines;
      }
    }
  }
  // For example, 160 bytes of `object ` lines, 8 bytes each with the line end, count 20 but are
  // held to 160 / 15 = 10.
  FObjectLines = std::min(FObjectLines, FText.size() / FewestObjectBytes);
}

void TFormLexer::Fail(int line, int column, std::string reason) const {
  throw Classes::EReadError(FFileName, line, column, std::move(reason));
}

// The reference is to the one buffered token: Next moves it out and a later Peek overwrites it.
const TFormToken& TFormLexer::Peek() {
  if (!FPeeked) {
    FPeek = Scan();
    FPeeked = true;
  }
  return FPeek;
}

TFormToken TFormLexer::Next() {
  if (FPeeked) {
    FPeeked = false;
    return std::move(FPeek);
  }
  return Scan();
}

void TFormLexer::SkipLineEnds() {
  while (Peek().Kind == TFormToken::TKind::EndOfLine) Next();
}

std::string_view TFormLexer::RestOfLine(const TFormToken& token) const {
  // Works from the token's own offset, not the cursor, so the token may already have been taken.
  // The clamp matters because substr throws on a start past the end.
  std::string_view rest = FText.substr(std::min(token.Offset, FText.size()));
  rest = rest.substr(0, rest.find_first_of("\r\n"));
  while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
  return rest;
}

void TFormLexer::SkipBlanks() {
  // '\r' counts as a blank, so a "\r\n" line end arrives as a single EndOfLine.
  while (!AtEnd(FOffset) && IsBlank(FText[FOffset])) {
    ++FOffset;
    ++FColumn;
  }
}

TFormToken TFormLexer::Scan() {
  SkipBlanks();
  TFormToken token;
  token.Line = FLine;
  token.Column = FColumn;
  token.Offset = FOffset;
  // The cursor stays put, so every further call gives EndOfFile again.
  if (AtEnd(FOffset))
    return token;  // EndOfFile

  const char c = FText[FOffset];
  if (c == '\n') {
    token.Kind = TFormToken::TKind::EndOfLine;
    ++FOffset;
    ++FLine;
    FColumn = 1;
    return token;
  }
  if (IsLetter(c)) {
    token.Kind = TFormToken::TKind::Identifier;
    const std::size_t start = FOffset;
    while (!AtEnd(FOffset) &&
           (IsLetter(At(FOffset)) || IsDigit(At(FOffset)) || At(FOffset) == '.')) {
      ++FOffset;
    }
    token.Text = std::string(FText.substr(start, FOffset - start));
    FColumn += static_cast<int>(FOffset - start);
    return token;
  }
  const char after = At(FOffset + 1);
  if (IsDigit(c) || c == '$' || (c == '-' && (IsDigit(after) || after == '$'))) {
    ScanInteger(token);
    return token;
  }
  if (c == '\'' || c == '#') {
    ScanString(token);
    return token;
  }
  if (c == '=' || c == ':' || c == '[' || c == ']' || c == ',' || c == '+') {
    token.Kind = TFormToken::TKind::Symbol;
    token.Symbol = c;
    ++FOffset;
    ++FColumn;
    return token;
  }
  if (static_cast<unsigned char>(c) > 126) {
    Fail(FLine, FColumn, "unexpected byte " + Hex(c) + " outside a string");
  }
  // The cursor moves first because ScanOther takes the text from the start up to it.
  ++FOffset;
  ScanOther(token, FOffset - 1);
  return token;
}

// Text from `start` up to the lexer's place, as it was written.
void TFormLexer::ScanOther(TFormToken& token, std::size_t start) {
  token.Kind = TFormToken::TKind::Other;
  token.Text = std::string(FText.substr(start, FOffset - start));
  FColumn += static_cast<int>(FOffset - start);
}

// Decimal digits, or hex digits after '$', with an optional '-' before either.
void TFormLexer::ScanInteger(TFormToken& token) {
  token.Kind = TFormToken::TKind::Integer;
  const std::size_t start = FOffset;
  const bool negative = At(FOffset) == '-';
  if (negative)
    ++FOffset;
  const bool hex = At(FOffset) == '$';
  if (hex)
    ++FOffset;
  const std::uint64_t base = hex ? 16 : 10;
  std::uint64_t magnitude = 0;
  bool overflow = false;
  int digits = 0;
  auto digitAt = [&](std::size_t offset) {
    const char c = At(offset);
    return hex ? HexValue(c) : (IsDigit(c) ? c - '0' : -1);
  };
  for (; !AtEnd(FOffset) && digitAt(FOffset) >= 0; ++FOffset, ++digits) {
    const auto d = static_cast<std::uint64_t>(digitAt(FOffset));
    // Tests before multiplying, as the product itself would wrap. After 1844674407370955161 a
    // digit 5 still fits in 64 unsigned bits, a 6 does not. The loop goes on after an overflow so
    // that the whole number is passed over.
    if (magnitude > (UINT64_MAX - d) / base)
      overflow = true;
    if (!overflow)
      magnitude = magnitude * base + d;
  }
  // Comes before the range check, so an overlong number run into letters is Other, not an error.
  // `1e3` stops at `e`, then takes in the rest; a lone `$` has no digits and ends here too.
  if (digits == 0 || RunsOn(At(FOffset))) {
    while (!AtEnd(FOffset) && RunsOn(At(FOffset))) ++FOffset;
    ScanOther(token, start);
    return;
  }
  // The most negative 64-bit value has no positive counterpart, so each sign has its limit.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : INT64_MAX;
  // Hex follows the same limits: $FFFFFFFFFFFFFFFF is refused, not read as -1.
  if (overflow || magnitude > limit)
    Fail(token, "expected an integer that fits in 64 bits");
  // Negated while unsigned, since 2^63 has no positive signed form to negate.
  token.Integer =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  FColumn += static_cast<int>(FOffset - start);
}

// 'quoted runs' with '' for a quote, and #N for any character, written next to each other.
void TFormLexer::ScanString(TFormToken& token) {
  token.Kind = TFormToken::TKind::String;
  const std::size_t start = FOffset;
  // FColumn stands still until the string ends, so the place inside it is worked out from the
  // token's start; a string never crosses a line.
  auto column = [&] { return token.Column + static_cast<int>(FOffset - start); };
  // Each round decodes one quoted run or one code: `'a''b'#33` gives a'b!.
  while (At(FOffset) == '\'' || At(FOffset) == '#') {
    if (At(FOffset) == '#') {
      ++FOffset;
      if (!IsDigit(At(FOffset)))
        Fail(FLine, column(), "expected a character code after '#'");
      const int codeColumn = column();
      int code = 0;
      while (IsDigit(At(FOffset))) {
        code = code * 10 + (At(FOffset) - '0');
        // Checked at each digit, so the code never grows past 2559 and a long row of digits cannot
        // overflow it.
        if (code > 255)
          Fail(FLine, codeColumn, "expected a character code from 0 to 255");
        ++FOffset;
      }
      token.Text.push_back(static_cast<char>(code));
      continue;
    }
    ++FOffset;  // the opening quote
    for (;;) {
      if (AtEnd(FOffset) || At(FOffset) == '\n' || At(FOffset) == '\r') {
        Fail(token, "unterminated string: expected a closing quote on the same line");
      }
      if (At(FOffset) == '\'') {
        ++FOffset;
        // A second quote stays under the cursor and is added below as text; otherwise the run is
        // closed and the cursor is already past it.
        if (At(FOffset) != '\'')
          break;
      }
      token.Text.push_back(At(FOffset));
      ++FOffset;
    }
  }
  FColumn = column();
}

std::string Describe(const TFormToken& token) {
  switch (token.Kind) {
    case TFormToken::TKind::Identifier:
      return SysUtils::Quoted(token.Text);
    case TFormToken::TKind::Integer:
      return "the integer " + std::to_string(token.Integer);
    case TFormToken::TKind::String:
      return "a string";
    case TFormToken::TKind::Symbol:
      return std::string("'") + token.Symbol + "'";
    case TFormToken::TKind::Other:
      return SysUtils::Quoted(token.Text);
    case TFormToken::TKind::EndOfLine:
      return "the end of the line";
    case TFormToken::TKind::EndOfFile:
      break;
  }
  return "the end of the file";
}

}  // namespace Streaming
