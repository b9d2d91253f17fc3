/*
 * Checks the reference-counted string: copies share one block until one of them is written, and an
 * unshared block is reused. The tests watch this through the reference count and the address that
 * c_str() returns, besides comparing the text.
 */
#include <gtest/gtest.h>

#include "vcl/System.hpp"

using System::AnsiString;

TEST(AnsiString, EmptyHoldsNoBlock) {
  const AnsiString empty;
  EXPECT_EQ(empty.Length(), 0);
  EXPECT_EQ(empty.RefCount(), 0);
  EXPECT_STREQ(empty.c_str(), "");
  EXPECT_TRUE(AnsiString("").IsEmpty());
}

TEST(AnsiString, CopiesShareOneBlockUntilOneIsWritten) {
  AnsiString a("12:05");
  AnsiString b = a;
  EXPECT_EQ(a.RefCount(), 2);
  // Compares addresses, not letters: both strings must point at the same block.
  EXPECT_EQ(a.c_str(), b.c_str());

  b += " pm";
  EXPECT_EQ(a, "12:05");
  EXPECT_EQ(b, "12:05 pm");
  EXPECT_EQ(a.RefCount(), 1);
  EXPECT_EQ(b.RefCount(), 1);
}

TEST(AnsiString, AppendingToAnUnsharedStringGrowsInPlace) {
  AnsiString text("5 March, 2027");
  text += "  ";
  // The text is now 15 characters long. The next append makes it 23, and it must fit in the room
  // already there for the address to stay.
  const char* afterFirstAppend = text.c_str();
  text += "07:05 pm";
  EXPECT_EQ(text.c_str(), afterFirstAppend);
  EXPECT_EQ(text, "5 March, 2027  07:05 pm");
}

TEST(AnsiString, AppendingItselfIsSafe) {
  AnsiString text("ab");
  // The view points into the block being extended, so its bytes must still be readable while the
  // string grows.
  text += text.View();
  text += text.View();
  EXPECT_EQ(text, "abababab");
}

TEST(AnsiString, HoldsAnyByteAndComparesExactly) {
  // The explicit length keeps the zero inside the text; a plain literal would end at it.
  const AnsiString withZero(std::string_view("a\0b", 3));
  EXPECT_EQ(withZero.Length(), 3);
  EXPECT_FALSE(withZero == AnsiString("a"));
  EXPECT_FALSE(AnsiString("May") == AnsiString("may"));
  EXPECT_TRUE(AnsiString("May") == AnsiString(std::string("May")));
}

TEST(AnsiString, MovedFromIsEmptyAndSelfAssignmentKeepsTheText) {
  AnsiString a("x");
  AnsiString b = std::move(a);
  EXPECT_TRUE(a.IsEmpty());  // NOLINT(bugprone-use-after-move): the move leaves it empty
  const AnsiString& alias = b;
  // The string holds the only reference, so letting go of it before taking the new one would lose
  // the text.
  b = alias;
  EXPECT_EQ(b, "x");
  EXPECT_EQ(b.RefCount(), 1);
}

TEST(AnsiString, RewriteReusesAnUnsharedBlockAndLeavesOtherHoldersAlone) {
  AnsiString text("02:07 pm");
  const char* block = text.c_str();
  text.Rewrite(8);
  EXPECT_TRUE(text.IsEmpty());
  text += "02:08 pm";
  EXPECT_EQ(text.c_str(), block);  // the same storage, written over

  const AnsiString shown = text;
  text.Rewrite(8);
  text += "02:09 pm";
  EXPECT_EQ(shown, "02:08 pm");  // the shared text was not touched
  EXPECT_NE(text.c_str(), shown.c_str());
  EXPECT_EQ(text, "02:09 pm");
}
