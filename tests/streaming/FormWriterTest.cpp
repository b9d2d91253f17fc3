/*
 * Builds forms in memory, writes them with WriteComponentText and checks the text: which
 * properties appear and how their values are spelled. The tests start from the fixture's NewForm,
 * which returns the form and points label at the THorolan inside it, so label is usable only while
 * that form lives. LabelLines cuts the label's block out of the text, which keeps the form's own
 * lines and the indent out of a comparison. The last test compares the overload that hands the
 * text on in parts with the one that returns it whole.
 */
#include <gmock/gmock.h>

#include <functional>

#include "StreamingFixture.hpp"

using testing::HasSubstr;
using testing::Not;

namespace {

// The lines written for the label, without their indent.
std::vector<std::string> LabelLines(const std::string& text) {
  std::vector<std::string> lines;
  bool inLabel = false;
  std::size_t start = 0;
  while (start < text.size()) {
    // Relies on the text ending in a newline. Without one, find returns npos, end + 1 wraps to 0
    // and the scan would start over.
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    start = end + 1;
    line.erase(0, line.find_first_not_of(' '));
    if (line == "object Horolan1: THorolan") {
      inLabel = true;
    } else if (inLabel && line == "end") {
      // The first 'end' after the header closes the label, which holds as long as the label has no
      // nested object with an 'end' of its own.
      break;
    } else if (inLabel) {
      lines.push_back(line);
    }
  }
  return lines;
}

}  // namespace

TEST_F(StreamingTest, AFormAtItsDefaultsWritesBoundsAndTheSeparatorOnly) {
  auto form = NewForm();
  // The full text is compared, so order and indent count as well. The bounds are written even when
  // they are 0, unlike settings that are at their default.
  EXPECT_EQ(Streaming::WriteComponentText(*form),
            "object Form1: TForm\n"
            "  Left = 0\n"
            "  Top = 0\n"
            "  Width = 320\n"
            "  Height = 240\n"
            "  object Horolan1: THorolan\n"
            "    Left = 0\n"
            "    Top = 0\n"
            "    Width = 65\n"
            "    Height = 17\n"
            "    TimeSep = ':'\n"
            "  end\n"
            "end\n");
}

TEST_F(StreamingTest, ASettingAwayFromItsDefaultIsWrittenAndOnlyThatOne) {
  struct TCase {
    const char* written;
    std::function<void(Horlan::THorolan&)> change;
  };
  const TCase cases[] = {
      {"DateFmtUK = False", [](auto& l) { l.SetDateFmtUK(false); }},
      {"ShowDate = False", [](auto& l) { l.SetShowDate(false); }},
      {"ShowTime = False", [](auto& l) { l.SetShowTime(false); }},
      {"TimeFmt24hr = True", [](auto& l) { l.SetTimeFmt24hr(true); }},
      {"Visible = False", [](auto& l) { l.SetVisible(false); }},
      {"Tag = 7", [](auto& l) { l.SetTag(7); }},
      {"Cursor = crHandPoint", [](auto& l) { l.SetCursor(Controls::crHandPoint); }},
      {"Cursor = 5", [](auto& l) { l.SetCursor(Controls::TCursor(5)); }},
      {"Hint = 'now'", [](auto& l) { l.SetHint("now"); }},
  };
  for (const TCase& c : cases) {
    // A new form per case, so that a change made by one does not show up in the next.
    auto form = NewForm();
    c.change(*label);
    const std::vector<std::string> expected = {"Left = 0",    "Top = 0",       "Width = 65",
                                               "Height = 17", "TimeSep = ':'", c.written};
    // Order does not matter here, but the match is complete: an extra line fails it just as a
    // missing one does.
    EXPECT_THAT(LabelLines(Streaming::WriteComponentText(*form)),
                testing::UnorderedElementsAreArray(expected))
        << c.written;
  }
}

TEST_F(StreamingTest, TheSeparatorIsAlwaysWrittenTheEmptyTextIncluded) {
  auto form = NewForm();
  label->SetTimeSep("");
  EXPECT_THAT(LabelLines(Streaming::WriteComponentText(*form)), testing::Contains("TimeSep = ''"));
}

TEST_F(StreamingTest, TheFontIsWrittenOnlyWhileItIsTheControlsOwn) {
  auto form = NewForm();
  EXPECT_THAT(Streaming::WriteComponentText(*form), Not(HasSubstr("Font")));

  // Only style and colour are changed, yet Height and Name are written too, so the file does not
  // depend on what the parent's font happens to be.
  label->Font()->SetStyle({Graphics::TFontStyle::fsBold, Graphics::TFontStyle::fsItalic});
  label->Font()->SetColor(Graphics::clRed);
  EXPECT_THAT(Streaming::WriteComponentText(*form),
              HasSubstr("    Font.Color = clRed\n"
                        "    Font.Height = -11\n"
                        "    Font.Name = 'MS Sans Serif'\n"
                        "    Font.Style = [fsBold, fsItalic]\n"));

  // Changed back to the font every control starts with, it is the parent's again.
  label->Font()->Assign(Forms::TForm(nullptr).Font());
  EXPECT_THAT(Streaming::WriteComponentText(*form), Not(HasSubstr("Font")));
}

TEST_F(StreamingTest, StringsQuoteTheirQuotesAndWriteOtherCharactersByNumber) {
  // A character written by number closes the quoted run, and the next printable one opens another:
  // a, tab, b becomes 'a'#9'b'. A lone quote is doubled inside its own pair, so it comes out as
  // four.
  const std::pair<std::string, std::string> cases[] = {
      {"", "''"},
      {" : ", "' : '"},
      {"it's", "'it''s'"},
      {"a\tb", "'a'#9'b'"},
      {"\n", "#10"},
      {"caf\xE9", "'caf'#233"},
      {std::string("\0x", 2), "#0'x'"},
      {"\x7F'", "#127''''"},
  };
  for (const auto& [text, written] : cases) {
    auto form = NewForm();
    // The string_view carries the length, so the case with a zero byte in front keeps both its
    // characters.
    label->SetTimeSep(System::AnsiString(std::string_view(text)));
    EXPECT_THAT(LabelLines(Streaming::WriteComponentText(*form)),
                testing::Contains("TimeSep = " + written));
  }
}

TEST_F(StreamingTest, ColoursWithANameAreWrittenByNameAndOthersByNumber) {
  auto form = NewForm();
  form->SetColor(Graphics::clWindow);
  // The newline and the two spaces tie the match to the form's own Color; a line of the label
  // would be indented by four.
  EXPECT_THAT(Streaming::WriteComponentText(*form), HasSubstr("\n  Color = clWindow\n"));
  form->SetColor(Graphics::TColor(0x123456));
  EXPECT_THAT(Streaming::WriteComponentText(*form), HasSubstr("\n  Color = 1193046\n"));
}

TEST_F(StreamingTest, ComponentsWithoutANameArePartsOfTheirOwnerAndAreNotWritten) {
  auto form = NewForm();
  new TProbe(form.get());  // owned by the form, nameless
  const std::string text = Streaming::WriteComponentText(*form);
  EXPECT_THAT(text, Not(HasSubstr("TTimer")));  // the label's own timer
  EXPECT_THAT(text, Not(HasSubstr("TProbe")));

  Forms::TForm nameless(nullptr);
  // Only a nested component may lack a name and be left out; for the root there would be nothing
  // to write, so it is an error.
  EXPECT_THROW(Streaming::WriteComponentText(nameless), Classes::EWriteError);
}

// A form's text handed on in parts as it is written is the text written whole, cut only at line
// ends; a large form comes in several parts, none of them the whole.
TEST_F(StreamingTest, TheTextInPartsIsTheWholeTextCutAtLineEnds) {
  for (const int labels : {1, 3000}) {
    SCOPED_TRACE(labels);
    auto form = NewForm();
    // Starts at 2 because NewForm has already made Horolan1.
    for (int i = 2; i <= labels; ++i) {
      auto* more = new Horlan::THorolan(form.get());
      more->SetName(System::AnsiString("Horolan" + std::to_string(i)));
      more->SetParent(form.get());
    }
    const std::string whole = Streaming::WriteComponentText(*form);
    std::vector<std::string> parts;
    // Each part is copied into a string, so it stays valid after the callback has returned.
    Streaming::WriteComponentText(*form, [&](std::string_view part) { parts.emplace_back(part); });
    std::string joined;
    for (const std::string& part : parts) {
      // Must stop the test, since back() on an empty string is undefined.
      ASSERT_FALSE(part.empty());
      EXPECT_EQ(part.back(), '\n');
      joined += part;
    }
    EXPECT_EQ(joined, whole);
    if (labels == 1)
      EXPECT_EQ(parts.size(), 1u);
    else
      EXPECT_GT(parts.size(), 2u);
  }
}
