/*
 * Checks how the designer sorts arguments, spots a request for help and wraps a bitmap as a .bmp
 * file, by calling the functions directly. The parsing tests share one made-up command, whose
 * option table decides what is accepted. Refusals are compared by their exact text, so rewording a
 * message breaks a test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BitmapFile.hpp"
#include "CommandLine.hpp"
#include "Dib.hpp"

// The designer's own pieces that no package shapes: how a command line is sorted into operands
// and options, and the .bmp file made of a bitmap resource.
namespace {

using testing::ElementsAre;
using testing::Pair;

// An empty second field marks an option without a value; otherwise it is the word a refusal shows,
// as in "--bitmap needs DIR".
constexpr Designer::TOption Options[] = {
    {"--bitmap", "DIR", "pictures"},
    {"--all", "", "everything"},
};
const Designer::TCommand Command{
    .Name = "probe", .Usage = "", .Summary = "", .Description = "", .Options = Options};

Designer::TCommandLine Parse(const std::vector<std::string>& arguments) {
  return Designer::ParseCommandLine(Command, arguments);
}

TEST(DesignerCommandLine, OptionsAreSortedFromOperandsAndNeverTakenForThem) {
  // The first --bitmap takes the next argument as its value although "-pictures" starts with a
  // dash, while --bitmap=two carries its own. A lone "-" is an operand; the first "--" is dropped
  // and makes the later "--all" an operand.
  const Designer::TCommandLine line =
      Parse({"form.dfm", "--bitmap", "-pictures", "--all", "-", "--bitmap=two", "--", "--all"});
  EXPECT_THAT(line.Operands, ElementsAre("form.dfm", "-", "--all"));
  EXPECT_THAT(line.Options, ElementsAre(Pair("--bitmap", "-pictures"), Pair("--all", ""),
                                        Pair("--bitmap", "two")));
  EXPECT_THAT(line.Values("--bitmap"), ElementsAre("-pictures", "two"));
  EXPECT_TRUE(line.Has("--all"));
  EXPECT_FALSE(line.Has("--package"));

  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"--bogus"},
       "probe takes no option '--bogus' (a file whose name starts with '-' goes after --)"},
      {{"--bitmp", "d"},
       "probe takes no option '--bitmp'; did you mean --bitmap? (a file whose name "
       "starts with '-' goes after --)"},
      {{"-x.dfm"},
       "probe takes no option '-x.dfm' (a file whose name starts with '-' goes after --)"},
      {{"x", "--bitmap"}, "--bitmap needs DIR"},
      {{"--all=yes"}, "--all takes no value"},
  };
  for (const auto& [arguments, message] : refused) {
    try {
      Parse(arguments);
      // Without this, arguments that were wrongly accepted would pass unnoticed, as nothing is
      // thrown.
      ADD_FAILURE() << "taken: " << arguments.front();
    } catch (const Designer::TUsageError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

TEST(DesignerCommandLine, HelpIsAskedForOnlyBeforeTheEndOfOptions) {
  EXPECT_TRUE(Designer::AsksForHelp(std::vector<std::string>{"form.dfm", "-h"}));
  EXPECT_TRUE(Designer::AsksForHelp(std::vector<std::string>{"--bogus", "--help"}));
  EXPECT_FALSE(Designer::AsksForHelp(std::vector<std::string>{"--", "--help"}));
  EXPECT_FALSE(Designer::AsksForHelp(std::vector<std::string>{"--helpful"}));
}

std::uint32_t Field(const std::string& file, std::size_t at) {
  std::uint32_t value = 0;
  // Offsets 2 and 6 and 10 are not multiples of four, so the bytes are copied instead of read
  // through a cast pointer. The caller keeps at + 4 within the file.
  std::memcpy(&value, file.data() + at, 4);
  return value;
}

// The file header says where the rows start: after the information header and the colour table,
// which a bitmap of few bits has whole unless it says it uses fewer colours.
TEST(DesignerBitmapFile, TheFileHeaderPointsPastTheColourTable) {
  struct TCase {
    const char* what;
    std::vector<std::uint8_t> dib;
    std::uint32_t rowsAt;
  };
  // Rows start after 14 bytes of file header, 40 of information header and 4 per colour: three
  // colours give 14 + 40 + 12 = 66.
  const TCase cases[] = {
      {"24 bits, no table", Dib(2, 1, 24, {}, {{1, 2, 3, 4, 5, 6}}), 14 + 40},
      {"1 bit, its two colours", Dib(1, 1, 1, {0x000000, 0xFFFFFF}, {{0x80}}), 14 + 40 + 8},
      {"4 bits, three colours used", Dib(1, 1, 4, {1, 2, 3}, {{0x20}}), 14 + 40 + 12},
      {"8 bits, the whole table", Dib(1, 1, 8, std::vector<std::uint32_t>(256), {{7}}),
       14 + 40 + 1024},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Designer::BitmapFileBytes(c.dib);
    // A wrong size ends the test here, because the reads below rely on the header being there.
    ASSERT_EQ(file.size(), 14 + c.dib.size());
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Field(file, 2), file.size());
    EXPECT_EQ(Field(file, 6), 0u);
    EXPECT_EQ(Field(file, 10), c.rowsAt);
    EXPECT_EQ(file.substr(14), std::string(c.dib.begin(), c.dib.end()));
  }
  EXPECT_THROW(Designer::BitmapFileBytes(Dib(1, 1, 16, {}, {{0, 0}})), Graphics::EInvalidGraphic);
}

}  // namespace
