/*
 * Checks a reader that moves through a byte range, each read starting where the last one ended,
 * and that can hand out slices bounded by their own size. Reads that do not fit must throw
 * EPackageError, with a message that places the failure in the whole range.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "vcl/ByteReader.hpp"

namespace {

using System::TByteReader;
using testing::HasSubstr;

TEST(ByteReader, ReadsLittleEndianNumbersAndTextsInTurn) {
  const std::vector<std::uint8_t> bytes = {
      0x81,                                            // a byte
      0x34, 0x12,                                      // a word
      0x78, 0x56, 0x34, 0x12,                          // a double word
      0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0xF1,  // a quad word
      'o',  'k',  0,    0,                             // a text, an empty text
      'h',  0,    0xE9, 0,    0,    0,                 // a wide text, "h" and a non-ASCII letter
  };
  TByteReader in(bytes, "test");
  EXPECT_EQ(in.Byte("a byte"), 0x81u);
  EXPECT_EQ(in.Word("a word"), 0x1234u);
  EXPECT_EQ(in.DWord("a dword"), 0x12345678u);
  EXPECT_EQ(in.QWord("a qword"), 0xF123456789ABCDEFu);
  EXPECT_EQ(in.Text("a text"), "ok");
  EXPECT_EQ(in.Text("an empty text"), "");
  EXPECT_EQ(in.WideText("a wide text"), "h?");
  EXPECT_EQ(in.At(), bytes.size());
  // After 1, 2, 4, 8, 4 and 6 bytes the position is 25, so rounding up would give 28.
  in.Align(4);  // the next multiple of 4 lies past the end: the end it is
  EXPECT_EQ(in.At(), bytes.size());
  EXPECT_EQ(in.Left(), 0u);
  // Offset 2 is the word's second byte; rounding up to 3 lands on the double word, which follows
  // one byte and one word.
  in.Seek(2, "inside the word");
  in.Align(3);
  EXPECT_EQ(in.DWord("the dword"), 0x12345678u);
}

// Every failure names the subject, what was read, the offset in the whole and the range's size;
// a slice counts its offsets as its whole does, however deep it lies.
TEST(ByteReader, NamesWhatDoesNotFitWhereAndInWhat) {
  const std::vector<std::uint8_t> bytes(40, 1);
  const TByteReader whole(bytes, "library");
  struct TCase {
    const char* Name;
    std::function<void()> Read;
    const char* Message;
  };
  // Offsets add up through slices: a record at 4 in a table at 8 starts at 12, and one at 10
  // starts at 18, where 10 + 7 exceeds the table's 16. With a size of UINT64_MAX, 1 + size wraps
  // to 0, so a check on the plain sum would let it through.
  const TCase cases[] = {
      {"a number past the end",
       [&] {
         // A copy, because reading moves the position and the cases share `whole`. Four bytes from
         // 38 would need 42.
         TByteReader in = whole;
         in.Seek(38, "the last word");
         in.DWord("a count");
       },
       "library: a count runs past the end (offset 38, 40 bytes in all)"},
      {"a text without its zero", [&] { TByteReader(whole).Text("a name"); },
       "library: a name has no terminating zero before the end (offset 0, 40 bytes in all)"},
      {"a wide text cut inside a character",
       [] {
         // The last byte has no partner, so no zero pair is found; the offset reported is where
         // the text began, not where it broke off.
         const std::vector<std::uint8_t> odd = {'a', 0, 'b'};
         TByteReader(odd, "library").WideText("a title");
       },
       "library: a title has no terminating zero before the end (offset 0, 3 bytes in all)"},
      {"bytes past the end of a slice",
       [&] { whole.Slice(8, 16, "the table").Slice(4, 8, "a record").Bytes(9, "a field"); },
       "library: a field runs past the end (offset 12 in a record, 8 bytes from offset 12)"},
      {"a slice beyond its whole",
       [&] { whole.Slice(8, 16, "the table").Slice(10, 7, "a record"); },
       "library: a record of 7 bytes runs past the end (offset 18 in the table, 16 bytes from "
       "offset 8)"},
      {"a slice of a size that wraps around", [&] { whole.Slice(1, UINT64_MAX, "the table"); },
       "library: the table of 18446744073709551615 bytes runs past the end (offset 1, 40 bytes"},
      {"the rest from beyond the end", [&] { whole.From(41, "the tail"); },
       "library: the tail lies past the end (offset 41, 40 bytes in all)"},
      {"a seek beyond the end", [&] { TByteReader(whole).Seek(UINT64_MAX, "a name"); },
       "library: a name lies past the end (offset 18446744073709551615, 40 bytes in all)"},
  };
  for (const TCase& c : cases) {
    try {
      c.Read();
      ADD_FAILURE() << c.Name << ": read without complaint";
    } catch (const System::EPackageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.Message)) << c.Name;
    }
  }
}

TEST(ByteReader, ASliceReadsOnlyItsOwnBytes) {
  const std::vector<std::uint8_t> bytes = {0, 0, 0x34, 0x12, 0x78, 0x56};
  // The bytes 0x78 0x56 lie behind the slice, so a reader bounded by the whole vector would return
  // 0x78 below instead of throwing.
  TByteReader slice = TByteReader(bytes, "test").Slice(2, 2, "a word");
  EXPECT_EQ(slice.Word("the word"), 0x1234u);
  EXPECT_THROW(slice.Byte("one more"), System::EPackageError);
}

}  // namespace
