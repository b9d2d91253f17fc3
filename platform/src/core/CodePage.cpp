/*
 * Turns Windows-1252 bytes into Unicode characters and back, and makes bytes visible in output
 * that is UTF-8, 1252 or ASCII. ShownText sends each byte through TextGlyph, which picks a
 * character to show, and AppendShown, which writes it in the wanted encoding. ShownMessage does
 * the same for UTF-8 output, but first lets through the sequences DecodeUtf8 accepts from U+00A0
 * on. TextFromLocale goes the other way, from UTF-8 to 1252 by DecodeUtf8 and ByteOf, and throws
 * where the others would show a substitute.
 */
#include <array>
#include <cstdio>
#include <optional>

#include "vcl/SysUtils.hpp"
#include "vcl/System.hpp"

namespace SysUtils {

namespace {

constexpr char32_t NoCharacter = 0;  // a byte that 1252 leaves without a character
constexpr char32_t Replacement = U'\uFFFD';
constexpr char32_t ControlPictures = U'\u2400';
constexpr char32_t DeletePicture = U'\u2421';

// Bytes 0x80 to 0x9F; from 0xA0 on a byte is the Unicode character of the same number.
constexpr std::array<char32_t, 32> HighControls = {
    U'\u20AC',   NoCharacter, U'\u201A', U'\u0192', U'\u201E', U'\u2026',   U'\u2020', U'\u2021',
    U'\u02C6',   U'\u2030',   U'\u0160', U'\u2039', U'\u0152', NoCharacter, U'\u017D', NoCharacter,
    NoCharacter, U'\u2018',   U'\u2019', U'\u201C', U'\u201D', U'\u2022',   U'\u2013', U'\u2014',
    U'\u02DC',   U'\u2122',   U'\u0161', U'\u203A', U'\u0153', NoCharacter, U'\u017E', U'\u0178',
};

// The character a byte stands for in 1252, or NoCharacter.
char32_t Windows1252(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0)
    return HighControls[byte - 0x80];
  return byte;
}

// The 1252 byte of a character; none for a character 1252 cannot hold.
std::optional<unsigned char> ByteOf(char32_t c) {
  // In these two ranges byte and character have the same number, so U+00E9 is 0xE9. U+0080 to
  // U+009F fall through to the table, which holds none of them, and so have no byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
    return static_cast<unsigned char>(c);
  for (std::size_t i = 0; i < HighControls.size(); ++i) {
    if (HighControls[i] == c && c != NoCharacter)
      return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// Writes one glyph, or a single '?' when the encoding cannot hold it.
void AppendShown(std::string& out, char32_t glyph, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Utf8:
      AppendUtf8(out, glyph);
      return;
    case TTextEncoding::Windows1252:
      // Only printable characters: a control's picture is no 1252 character.
      if (const auto byte = ByteOf(glyph); byte && TextGlyph(*byte) == glyph) {
        out += static_cast<char>(*byte);
        return;
      }
      break;
    case TTextEncoding::Ascii:
      if (glyph >= 0x20 && glyph < 0x7F) {
        out += static_cast<char>(glyph);
        return;
      }
      break;
  }
  out += '?';
}

// The UTF-8 sequence at the start of `text`: its character and length, or none when it is not
// a well-formed sequence of a character from U+0080 on.
struct TDecoded {
  char32_t Character;
  std::size_t Length;
};
// `text` must not be empty, since its first byte is read unchecked; both callers pass the rest of
// a text from a position before its end. For E2 82 AC the lead leaves 2, the next byte makes it
// 0x82 and the last 0x20AC, with length 3.
std::optional<TDecoded> DecodeUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t c = 0;
  // Leads 0xC0 and 0xC1 could only spell characters below U+0080, and those from 0xF5 on only
  // numbers past U+10FFFF, so they are refused here with ASCII and stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (text.size() < length)
    return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80)
      return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and characters beyond Unicode are no characters.
  constexpr std::array<char32_t, 5> Smallest = {0, 0, 0x80, 0x800, 0x10000};
  // Indexed by length: E0 80 80 gives 0, below the 0x800 that three bytes must reach. ED A0 80
  // gives the surrogate 0xD800, and F4 90 80 80 gives 0x110000.
  if (c < Smallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
    return std::nullopt;
  return TDecoded{c, length};
}

std::string CodePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

char32_t TextGlyph(unsigned char byte) noexcept {
  // The pictures stand in the order of the controls, so 0x0A becomes U+240A. Byte 0 has to be
  // caught here, because its own number equals NoCharacter and would come out below as U+FFFD.
  if (byte < 0x20)
    return ControlPictures + byte;
  if (byte == 0x7F)
    return DeletePicture;
  const char32_t c = Windows1252(byte);
  return c == NoCharacter ? Replacement : c;
}

// Does not check `c`: surrogates and numbers above U+10FFFF are encoded as they come, so the
// caller must not pass them. U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ShownText(std::string_view text, TTextEncoding encoding) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) AppendShown(out, TextGlyph(static_cast<unsigned char>(c)), encoding);
  return out;
}

std::string ShownMessage(std::string_view message, TTextEncoding encoding) {
  // For the other encodings every byte is read as a 1252 character, even where the message holds
  // UTF-8 sequences.
  if (encoding != TTextEncoding::Utf8)
    return ShownText(message, encoding);
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size();) {
    const auto byte = static_cast<unsigned char>(message[i]);
    if (byte >= 0x80) {
      // C1 controls written in UTF-8 are controls all the same.
      if (const auto decoded = DecodeUtf8(message.substr(i));
          decoded && decoded->Character >= 0xA0) {
        out.append(message.substr(i, decoded->Length));
        i += decoded->Length;
        continue;
      }
    }
    // Moves on by one byte only, so that a valid sequence right after a bad byte is still found.
    // C2 85, which decodes to U+0085, is shown as the two 1252 characters U+00C2 and U+2026.
    AppendShown(out, TextGlyph(byte), encoding);
    ++i;
  }
  return out;
}

std::string TextFromLocale(std::string_view text, TTextEncoding encoding) {
  // Outside UTF-8 the bytes are taken to be the platform's text already and are returned
  // unchecked.
  if (encoding != TTextEncoding::Utf8)
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    const auto decoded = DecodeUtf8(text.substr(i));
    if (!decoded) {
      // The position counts bytes from 1, and Quoted shortens a long text, so the byte named may
      // lie beyond the part quoted.
      throw System::EConvertError(Quoted(ShownMessage(text, encoding)) + ": byte " +
                                  std::to_string(i + 1) + " is not UTF-8 text");
    }
    const auto converted = ByteOf(decoded->Character);
    if (!converted) {
      throw System::EConvertError(Quoted(ShownMessage(text, encoding)) + ": the character " +
                                  std::string(text.substr(i, decoded->Length)) + " (" +
                                  CodePoint(decoded->Character) +
                                  ") is not in the platform's text (Windows-1252)");
    }
    // Two or more bytes read become one written, so the result never outgrows the space reserved.
    out += static_cast<char>(*converted);
    i += decoded->Length;
  }
  return out;
}

}  // namespace SysUtils
