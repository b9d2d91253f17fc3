#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Streaming {

// A piece of form file text. Strings arrive decoded: quoted runs and #N characters joined.
// Text that is no token of the syntax (a character such as '.', a number run into letters such as
// 1e3) arrives as Other, so that the reader can say what it expected in its place.
struct TFormToken {
  enum class TKind : std::uint8_t {
    Identifier,
    Integer,
    String,
    Symbol,
    Other,
    EndOfLine,
    EndOfFile
  };
  TKind Kind = TKind::EndOfFile;
  // Identifier: the name (dots included); String: the decoded text; Other: the text as written
  std::string Text;
  std::int64_t Integer = 0;
  char Symbol = 0;
  int Line = 1;
  int Column = 1;
  std::size_t Offset = 0;  // where the token starts in the text
};

// Splits form file text into tokens. Every read is bounds-checked; anything that is not form
// file text raises Classes::EReadError at its line and column.
class TFormLexer {
 public:
  // Refuses text holding control characters other than tabs and line ends: not a text file.
  TFormLexer(std::string_view text, std::string_view fileName);

  const TFormToken& Peek();
  TFormToken Next();
  // Skips blank lines.
  void SkipLineEnds();
  // The text from `token` to the end of its line, without the blanks at its end: what a value
  // that could not be read was meant to be.
  std::string_view RestOfLine(const TFormToken& token) const;
  // An identifier as it stands in the text, which lives as long as the text does.
  std::string_view TextOf(const TFormToken& identifier) const {
    return FText.substr(identifier.Offset, identifier.Text.size());
  }

  // How many lines open with the word `object` (blanks before it): what the root of a form
  // read whole will own at most, so that its list and index of names can be made their size
  // at once. Held to the objects the text could hold at the fewest bytes each, so that text
  // of other lines so written cannot ask for more.
  std::size_t ObjectLines() const { return FObjectLines; }

  [[noreturn]] void Fail(int line, int column, std::string reason) const;
  [[noreturn]] void Fail(const TFormToken& at, std::string reason) const {
    Fail(at.Line, at.Column, std::move(reason));
  }

 private:
  TFormToken Scan();
  void SkipBlanks();
  char At(std::size_t offset) const { return offset < FText.size() ? FText[offset] : '\0'; }
  bool AtEnd(std::size_t offset) const { return offset >= FText.size(); }
  void ScanString(TFormToken& token);
  void ScanInteger(TFormToken& token);
  void ScanOther(TFormToken& token, std::size_t start);

  std::string_view FText;
  std::string_view FFileName;
  std::size_t FOffset = 0;
  int FLine = 1;
  int FColumn = 1;
  std::size_t FObjectLines = 0;
  bool FPeeked = false;
  TFormToken FPeek;
};

// How a token reads in an error message: `'Name'`, `'='`, `end of line`.
std::string Describe(const TFormToken& token);

}  // namespace Streaming
