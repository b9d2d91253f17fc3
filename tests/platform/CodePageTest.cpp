// The platform's one code page, Windows-1252, and the way its text reaches a terminal: every
// control character visible, one character for each byte, nothing raw.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "vcl/SysUtils.hpp"
#include "vcl/System.hpp"

namespace {

using SysUtils::TTextEncoding;

TEST(CodePage, EachByteShowsAsOneVisibleCharacter) {
  struct TCase {
    unsigned char Byte;
    char32_t Glyph;
  };
  const TCase cases[] = {
      {'A', U'A'},       {0x00, U'\u2400'}, {0x07, U'\u2407'}, {0x1B, U'\u241B'}, {0x1F, U'\u241F'},
      {0x7F, U'\u2421'}, {0x80, U'\u20AC'}, {0x81, U'\uFFFD'}, {0x8D, U'\uFFFD'}, {0x9B, U'\u203A'},
      {0x9D, U'\uFFFD'}, {0x9F, U'\u0178'}, {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
  };
  for (const TCase& c : cases) EXPECT_EQ(SysUtils::TextGlyph(c.Byte), c.Glyph) << int{c.Byte};
  // No byte shows as a control character in any range, C1 included.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = SysUtils::TextGlyph(static_cast<unsigned char>(byte));
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << byte;
  }
}

TEST(CodePage, TextIsShownInTheLocalesEncodingWithNoControlCharacterRaw) {
  struct TCase {
    std::string Text;
    TTextEncoding Encoding;
    std::string Shown;
  };
  const TCase cases[] = {
      {"T\x1b]0;PWNED\x07", TTextEncoding::Utf8, "T\u241B]0;PWNED\u2407"},
      {"Caf\xe9 \x80", TTextEncoding::Utf8, "Caf\u00E9 \u20AC"},
      {"\x9b"
       "2J",
       TTextEncoding::Utf8, "\u203A2J"},  // 1252's character, never the C1 CSI
      {"a\x81z", TTextEncoding::Utf8, "a\uFFFDz"},
      {"Caf\xe9\x1b", TTextEncoding::Windows1252, "Caf\xe9?"},
      {"Caf\xe9\x1b", TTextEncoding::Ascii, "Caf??"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SysUtils::ShownText(c.Text, c.Encoding), c.Shown) << c.Text;
}

// A message holds file names in the locale's encoding beside the platform's text from a form.
TEST(CodePage, AMessageKeepsWellFormedUtf8AndShowsEveryOtherByte) {
  struct TCase {
    std::string Message;
    std::string Shown;
  };
  const TCase cases[] = {
      {"caf\u00e9.dfm: expected a form", "caf\u00e9.dfm: expected a form"},
      {"'Caf\xe9': not valid", "'Caf\u00E9': not valid"},  // a 1252 byte on its own
      {"\xc2\x9b"
       "2J",
       "\u00C2\u203A2J"},  // C1 CSI written in UTF-8
      {"line\nbreak\r\x1b[2J", "line\u240Abreak\u240D\u241B[2J"},
      {"\xe2\x82", "\u00E2\u201A"},                                        // a sequence cut short
      {"\xf0\x9f\x98\x80 \xed\xa0\x80", "\U0001F600 \u00ED\u00A0\u20AC"},  // no surrogates
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SysUtils::ShownMessage(c.Message, TTextEncoding::Utf8), c.Shown) << c.Message;
  }
}

TEST(CodePage, TheCommandLineComesInAsWindows1252OrIsRefusedSayingWhy) {
  EXPECT_EQ(SysUtils::TextFromLocale("Caf\u00e9 \u20ac\u2122", TTextEncoding::Utf8),
            "Caf\xe9 \x80\x99");
  EXPECT_EQ(SysUtils::TextFromLocale("Caf\xe9", TTextEncoding::Windows1252), "Caf\xe9");
  // Every byte of 1252 that has a character comes back from its UTF-8 spelling.
  for (int byte = 0x20; byte < 256; ++byte) {
    const char32_t glyph = SysUtils::TextGlyph(static_cast<unsigned char>(byte));
    if (glyph == U'\uFFFD' || byte == 0x7F)
      continue;
    std::string utf8;
    SysUtils::AppendUtf8(utf8, glyph);
    EXPECT_EQ(SysUtils::TextFromLocale(utf8, TTextEncoding::Utf8),
              std::string(1, static_cast<char>(byte)))
        << byte;
  }
  struct TCase {
    std::string Text;
    std::string Reason;
  };
  const TCase refused[] = {
      {"snow \u2603", "the character \u2603 (U+2603) is not in the platform's text (Windows-1252)"},
      {"\u241b", "(U+241B) is not in the platform's text"},
      {"Caf\xe9", "byte 4 is not UTF-8 text"},
      {"\xc0\xaf", "byte 1 is not UTF-8 text"},  // an overlong '/'
  };
  for (const TCase& c : refused) {
    try {
      SysUtils::TextFromLocale(c.Text, TTextEncoding::Utf8);
      ADD_FAILURE() << "took " << c.Text;
    } catch (const System::EConvertError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(c.Reason));
    }
  }
}

}  // namespace
