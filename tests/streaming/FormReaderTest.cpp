/*
 * Parses form text with the Streaming readers and checks the outcome: the component tree and its
 * values, the order of property writes and Loaded calls, or the error raised. Most tests go
 * through the fixture's Read, which gives the text the file name t.dfm and returns the root in a
 * unique_ptr, so the tree dies with the test. TProbe's static Alive and Log outlast the objects,
 * which lets a test see what a failed read did to components that are already destroyed. Several
 * tests pass the tree to WriteComponentText and read the result again, checking reader and writer
 * against each other.
 */
#include <gmock/gmock.h>

#include "StreamingFixture.hpp"
#include "vcl/ExtCtrls.hpp"

using testing::ElementsAre;

namespace {

// Bounds, font and flags are left out, so what the test finds for them comes from the objects
// themselves and not from the file.
constexpr std::string_view OnlySeparator =
    "object Form1: TForm\n"
    "  object Horolan1: THorolan\n"
    "    TimeSep = '-'\n"
    "  end\n"
    "end\n";

}  // namespace

TEST_F(StreamingTest, AFileHoldingOnlyTheSeparatorLeavesEverySettingAtItsDefault) {
  auto root = Read(OnlySeparator);
  // A cast to a reference throws std::bad_cast if the reader made another class, so the test fails
  // here and does not go on with a null pointer.
  auto& form = dynamic_cast<Forms::TForm&>(*root);
  // Must be an ASSERT: the next line indexes the first component, which would be out of range on
  // an empty form.
  ASSERT_EQ(form.ComponentCount(), 1);
  auto& read = dynamic_cast<Horlan::THorolan&>(*form.Components()[0]);
  EXPECT_EQ(read.Name(), "Horolan1");
  EXPECT_EQ(read.TimeSep(), "-");
  EXPECT_TRUE(read.DateFmtUK());
  EXPECT_TRUE(read.ShowDate());
  EXPECT_TRUE(read.ShowTime());
  EXPECT_FALSE(read.TimeFmt24hr());
  EXPECT_TRUE(read.Visible());
  EXPECT_FALSE(read.IsFontStored());
  // Owner and parent are separate links, and the one block in the file has to set both: the owner
  // frees the control, the parent is what it stands on.
  EXPECT_EQ(read.Owner(), &form);
  EXPECT_EQ(read.Parent(), &form);  // a control is placed on the form that holds it
}

TEST_F(StreamingTest, PropertiesAreWrittenInFileOrderWhileLoadingAndLoadedComesLast) {
  // Value is given on both sides of B's block, so the log shows that lines are applied as they are
  // met, not gathered per object. B's own 'end' does not bring its Loaded call: both calls come
  // after A's last write, A before the B it owns.
  auto root = Read(
      "object Form1: TForm\n"
      "  object A: TProbe\n"
      "    Value = 1\n"
      "    object B: TProbe\n"
      "      Value = 2\n"
      "    end\n"
      "    Value = 3\n"
      "  end\n"
      "end\n");
  EXPECT_THAT(TProbe::Log, ElementsAre("A.Value=1 (loading)", "B.Value=2 (loading)",
                                       "A.Value=3 (loading)", "A loaded", "B loaded"));
  auto* a = dynamic_cast<TProbe*>(root->FindComponent("A"));
  // Null here means either that no A was found or that it is not a TProbe; both must stop the test
  // before the pointer is used.
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Value(), 3);
  ASSERT_NE(a->FindComponent("B"), nullptr);  // owned by the object it is written inside
  // If the flag stayed set after the read, later changes would still count as loading;
  // TProbe::SetValue, for one, tests exactly this bit.
  EXPECT_EQ(root->ComponentState() & Classes::csLoading, 0);
}

TEST_F(StreamingTest, ValuesOfEveryKindAreRead) {
  auto root = Read(
      "object Form1: TForm\n"
      "  Left = -12\n"
      "  Color = clRed\n"
      "  Caption = 'It''s ' + \n"
      "    'a'#9'b'#233\n"
      "  object Horolan1: THorolan\n"
      "    Cursor = crIBeam\n"
      "    Tag = 1193046\n"
      "    ShowDate = False\n"
      "    Font.Style = [fsItalic, fsBold]\n"
      "    Font.Name = 'Arial'\n"
      "  end\n"
      "end\n");
  auto& form = dynamic_cast<Forms::TForm&>(*root);
  EXPECT_EQ(form.Left(), -12);
  EXPECT_EQ(form.Color(), Graphics::clRed);
  // The doubled quote gives one quote, the + joins the string on the next line, and #9 and #233
  // become the single bytes 0x09 and 0xE9, with no UTF-8 encoding in between.
  EXPECT_EQ(form.Caption(), "It's a\tb\xE9");
  auto& read = dynamic_cast<Horlan::THorolan&>(*form.Components()[0]);
  EXPECT_EQ(read.Cursor(), Controls::crIBeam);
  EXPECT_EQ(read.Tag(), 1193046);
  EXPECT_FALSE(read.ShowDate());
  // The file names fsItalic first; the elements form a set, so their order in the file makes no
  // difference to the comparison.
  EXPECT_EQ(read.Font()->Style(),
            (Graphics::TFontStyles{Graphics::TFontStyle::fsBold, Graphics::TFontStyle::fsItalic}));
  EXPECT_EQ(read.Font()->Name(), "Arial");
  EXPECT_TRUE(read.IsFontStored());
}

// Identifiers are read whatever their case, integers also in hex, a name also as the identifier
// it is, and the font's size also in points; the writer keeps its own spelling, so a file read
// and written again is canonical.
TEST_F(StreamingTest, ValuesAreReadAsTheyAreWrittenByHand) {
  auto root = Read(
      "OBJECT form1: tform\n"
      "  LEFT = $1F\n"
      "  top = -$a\n"
      "  color = CLRED\n"
      "  object horolan1: thorolan\n"
      "    name = Clock\n"
      "    showdate = false\n"
      "    Cursor = cribeam\n"
      "    font.style = [FSBOLD, fsitalic]\n"
      "    Font.Size = 12\n"
      "    Font.Color = $0000FF\n"
      "  END\n"
      "end\n");
  auto& form = dynamic_cast<Forms::TForm&>(*root);
  // $1F is 1 * 16 + 15 = 31. In the next check the minus sign stands before the dollar, so -$a is
  // -10.
  EXPECT_EQ(form.Left(), 31);
  EXPECT_EQ(form.Top(), -10);
  EXPECT_EQ(form.Color(), Graphics::clRed);
  auto& read = dynamic_cast<Horlan::THorolan&>(*form.Components()[0]);
  EXPECT_FALSE(read.ShowDate());
  EXPECT_EQ(read.Cursor(), Controls::crIBeam);
  // Size is another way to give Height: 12 points at 96 pixels per inch are 12 * 96 / 72 = 16
  // pixels, kept as a negative height. Reading Size back turns -16 into 12 again.
  EXPECT_EQ(read.Font()->Height(), -16);
  EXPECT_EQ(read.Font()->Size(), 12);
  EXPECT_EQ(read.Font()->Color(), Graphics::clRed);
  const std::string written = Streaming::WriteComponentText(form);
  // A component's name is data, so form1 keeps its lower case, while class, property and constant
  // names come out in their declared spelling. The second object is headed Clock because its Name
  // line replaced the horolan1 of its header.
  for (const char* line :
       {"object form1: TForm\n", "  Left = 31\n", "  Color = clRed\n", "  object Clock: THorolan\n",
        "    ShowDate = False\n", "    Cursor = crIBeam\n", "    Font.Height = -16\n",
        "    Font.Style = [fsBold, fsItalic]\n", "    Font.Color = clRed\n"}) {
    EXPECT_THAT(written, testing::HasSubstr(line));
  }
  // Height already carries the value, so the written file must not give the same setting a second
  // time under the other name.
  EXPECT_THAT(written, testing::Not(testing::HasSubstr("Size")));
}

// Writing, reading back and writing again gives the same bytes, and the settings survive.
TEST_F(StreamingTest, AWrittenFormReadsBackToTheSameFile) {
  struct TCase {
    const char* what;
    // A plain function pointer will do because the lambdas capture nothing; they get the form and
    // label as arguments, since those are built anew for each case.
    void (*change)(Forms::TForm&, Horlan::THorolan&);
    // The TimeSep expected after reading. As a C string it ends at its first zero byte, so a case
    // with a zero inside the separator would need another type.
    const char* separator;
  };
  const TCase cases[] = {
      {"defaults", [](Forms::TForm&, Horlan::THorolan&) {}, ":"},
      {"empty separator", [](Forms::TForm&, Horlan::THorolan& l) { l.SetTimeSep(""); }, ""},
      {"long separator",
       [](Forms::TForm&, Horlan::THorolan& l) { l.SetTimeSep(" h 'and'\t\xFF "); },
       " h 'and'\t\xFF "},
      {"everything changed",
       [](Forms::TForm& f, Horlan::THorolan& l) {
         f.SetCaption("Clock");
         f.SetColor(Graphics::TColor(0x00FF7F));
         l.SetDateFmtUK(false);
         l.SetShowDate(false);
         l.SetShowTime(false);
         l.SetTimeFmt24hr(true);
         l.SetVisible(false);
         l.SetTimeSep(".");
         l.SetHint("the time");
         l.Font()->SetName("Courier New");
         l.Font()->SetHeight(-20);
         l.Font()->SetStyle({Graphics::TFontStyle::fsUnderline});
       },
       "."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = NewForm();
    // NewForm has to run first, as it sets label. The form owns that label, so form must also stay
    // alive until the comparisons at the end of the loop body.
    c.change(*form, *label);
    const std::string first = Streaming::WriteComponentText(*form);
    auto root = Read(first);
    const std::string second = Streaming::WriteComponentText(*root);
    // The tree that Read returns is a temporary; it lives until the end of the full expression,
    // which is long enough for the writer to walk it.
    EXPECT_EQ(Streaming::WriteComponentText(*Read(second)), second);
    auto& read = dynamic_cast<Horlan::THorolan&>(*root->Components()[0]);
    EXPECT_EQ(read.TimeSep(), c.separator);
    EXPECT_EQ(read.TimeFmt24hr(), label->TimeFmt24hr());
    EXPECT_EQ(read.ShowDate(), label->ShowDate());
    EXPECT_EQ(read.Visible(), label->Visible());
    EXPECT_EQ(read.Font()->Data(), label->Font()->Data());
  }
}

// Every bad file fails with one line naming the place and what was expected, and whatever the
// read had created is gone with it.
TEST_F(StreamingTest, BadFilesFailWithTheirPlaceAndWhatWasExpected) {
  // Each pair is a text and the whole message it must raise, with line and column counted from 1.
  // The place is that of the token that does not fit: in 'object Form1 TForm' the missing colon is
  // noticed at TForm, in column 14. With nothing after 'Caption =' it is column 12, just past the
  // sign. The texts are std::string because the one starting with TPF0 holds a zero byte, which
  // would end a plain literal; hence its explicit length of 6, and the zero is reported in column
  // 5.
  const std::pair<std::string, std::string> cases[] = {
      {"", "t.dfm:1:1: expected 'object', found the end of the file"},
      {"form Form1: TForm\nend\n", "t.dfm:1:1: expected 'object', found 'form'"},
      {"object Form1 TForm\nend\n",
       "t.dfm:1:14: expected ':' after the component name, found 'TForm'"},
      {"object Form1: TForm\n  Caption =\nend\n", "t.dfm:2:12: expected a value after '='"},
      {"object Form1: TForm\n  Caption 'x'\nend\n",
       "t.dfm:2:11: expected '=' after the property name, found a string"},
      {"object Form1: TClock\nend\n",
       "t.dfm:1:15: expected a registered class, found unknown class 'TClock'"},
      {"object Form1: TForm\n  object P: TProbe\n    Colour = 1\n  end\nend\n",
       "t.dfm:3:5: expected a property of TProbe, found unknown property 'Colour'"},
      {"object Form1: TForm\n  object H: THorolan\n    Font.Sise = 9\n  end\nend\n",
       "t.dfm:3:10: expected a property of TFont, found unknown property 'Sise'; did you mean "
       "Size?"},
      {"object Form1: TForm\n  object H: THorolan\n    ShowDat = False\n  end\nend\n",
       "t.dfm:3:5: expected a property of THorolan, found unknown property 'ShowDat'; did you "
       "mean ShowDate?"},
      {"object Form1: THorolon\nend\n",
       "t.dfm:1:15: expected a registered class, found unknown class 'THorolon'; did you mean "
       "THorolan?"},
      {"object Form1: TForm\n  Color = clRedd\nend\n",
       "t.dfm:2:11: expected an integer or a TColor name for Color, found 'clRedd'; did you mean "
       "clRed?"},
      {"object Form1: TForm\n  object H: THorolan\n    ShowDate = 1\n  end\nend\n",
       "t.dfm:3:16: expected True or False for ShowDate, found the integer 1"},
      {"object Form1: TForm\n  Left = '8'\nend\n",
       "t.dfm:2:10: expected an integer for Left, found a string"},
      {"object Form1: TForm\n  Color = clPink\nend\n",
       "t.dfm:2:11: expected an integer or a TColor name for Color, found 'clPink'"},
      {"object Form1: TForm\n  Left = 2147483648\nend\n",
       "t.dfm:2:10: expected an integer from -2147483648 to 2147483647 for Left, found "
       "2147483648"},
      {"object Form1: TForm\n  Cursor = 40000\nend\n",
       "t.dfm:2:12: expected an integer from -32768 to 32767 for Cursor, found 40000"},
      {"object Form1: TForm\n  Left = 99999999999999999999\nend\n",
       "t.dfm:2:10: expected an integer that fits in 64 bits"},
      {"object Form1: TForm\n  Left = -$8000000000000001\nend\n",
       "t.dfm:2:10: expected an integer that fits in 64 bits"},
      {"object Form1: TForm\n  Left = $80000000\nend\n",
       "t.dfm:2:10: expected an integer from -2147483648 to 2147483647 for Left, found "
       "2147483648"},
      {"object Form1: TForm\n  object H: THorolan\n    Font.Style = [fsBold fsItalic]\n",
       "t.dfm:3:26: expected ',' or ']' in the set for Style, found 'fsItalic'"},
      {"object Form1: TForm\n  object H: THorolan\n    Font.Style = [fsBlink]\n",
       "t.dfm:3:19: expected an element of TFontStyles for Style, found 'fsBlink'"},
      {"object Form1: TForm\n  object H: THorolan\n    Font = 'Arial'\n",
       "t.dfm:3:12: expected Font to be given by its own properties, as in Font.Name = ..."},
      {"object Form1: TForm\n  object H: THorolan\n    Left.X = 1\n",
       "t.dfm:3:5: expected an object-typed property before '.', found 'Left'"},
      {"object Form1: TForm\n  Caption = 'Clock\nend\n",
       "t.dfm:2:13: unterminated string: expected a closing quote on the same line"},
      {"object Form1: TForm\n  Caption = 'a'#\nend\n",
       "t.dfm:2:17: expected a character code after '#'"},
      {"object Form1: TForm\n  Caption = #256\nend\n",
       "t.dfm:2:14: expected a character code from 0 to 255"},
      {"object Form1: TForm\n  Caption = 'a' +\nend\n",
       "t.dfm:3:1: expected a string after '+', found 'end'"},
      {"object Form1: TForm\n  Caption = 'a' 'b'\nend\n",
       "t.dfm:2:17: expected the end of the line after the value, found a string"},
      {"object Form1: TForm\n  object P: TProbe\n    Value = 1\n  end\n",
       "t.dfm:5:1: expected 'end' for 'Form1' (line 1), found the end of the file"},
      {"object Form1: TForm\nend\nend\n",
       "t.dfm:3:1: expected the end of the file after the last 'end', found 'end'"},
      {"object Form1: TForm\n  object P: TProbe\n  end\n  object P: TProbe\n  end\nend\n",
       "t.dfm:4:10: cannot name the component 'P': A component named P already exists"},
      {"object Form1: TForm\n  object P: TProbe\n    object Q: TProbe\n    end\n  end\n"
       "  object q: TProbe\n  end\nend\n",
       "t.dfm:6:10: cannot name the component 'q': A component named q already exists"},
      {"object Form1: TForm\n  object P: TProbe\n    object Q: TProbe\n    end\n  end\n"
       "  object R: TProbe\n    object q: TProbe\n    end\n  end\nend\n",
       "t.dfm:7:12: cannot name the component 'q': A component named q already exists"},
      {"object Form1: TForm\n  object P: TProbe\n  end\n  object R: TProbe\n"
       "    object p: TProbe\n    end\n  end\nend\n",
       "t.dfm:5:12: cannot name the component 'p': A component named p already exists"},
      {"object Form1: TForm\n  object form1: TProbe\n  end\nend\n",
       "t.dfm:2:10: cannot name the component 'form1': A component named form1 already exists"},
      {"object Form1: TForm\n  object P.Q: TProbe\n  end\nend\n",
       "t.dfm:2:10: expected a component name without dots, found 'P.Q'"},
      {"object Form1: TForm\n  Name = ''\nend\n", "t.dfm:2:10: expected a component name for Name"},
      {"object Form1: TForm\n  object F: TFont\n  end\nend\n",
       "t.dfm:2:13: expected a component class, found 'TFont'"},
      {"object Form1: TForm\n  Caption = 'x'\x01\nend\n",
       "t.dfm:2:16: expected a text form file, found byte 0x01"},
      {std::string("TPF0\0\x0b", 6), "t.dfm:1:5: expected a text form file, found byte 0x00"},
      {"object Form1: TForm\n  Caption = \xE9\nend\n",
       "t.dfm:2:13: unexpected byte 0xE9 outside a string"},
      {"object Form1: TForm\n  Left = 8px\nend\n",
       "t.dfm:2:10: expected an integer for Left, found '8px'; integers are whole numbers in "
       "decimal digits, or in hex digits after $ ($FF)"},
      {"object Form1: TForm\n  Left = 1e3\nend\n",
       "t.dfm:2:10: expected an integer for Left, found '1e3'; integers are whole numbers in "
       "decimal digits, or in hex digits after $ ($FF)"},
      {"object Form1: TForm\n  Left = $\nend\n",
       "t.dfm:2:10: expected an integer for Left, found '$'"},
      {"object Form1: TForm\n  object H: THorolan\n    TimeSep = .\n  end\nend\n",
       "t.dfm:3:15: expected a quoted string for TimeSep, found '.'; strings need quotes: '.'"},
      {"object Form1: TForm\n  Caption = It's 5\nend\n",
       "t.dfm:2:13: expected a quoted string for Caption, found 'It'; strings need quotes: "
       "'It''s 5'"},
      {"object Form1: TForm\n  Caption = \"Clock\"  \nend\n",
       "t.dfm:2:13: expected a quoted string for Caption, found '\"'; strings need quotes: "
       "'Clock'"},
  };
  // Some integer cases lie just past a limit. 2147483648 is one more than a 32-bit Left can hold,
  // and $80000000 is the same number in hex, refused and not wrapped to a negative one.
  // -$8000000000000001 is one below the lowest 64-bit value, so it fails as a number before the
  // range of Left is considered.
  for (const auto& [text, message] : cases) {
    // A real owner is passed so that leftovers can be seen: a component that outlived the failed
    // read would still be counted in it. A fresh one per case keeps the cases apart.
    Classes::TComponent owner(nullptr);
    try {
      Streaming::ReadComponentText(text, "t.dfm", &owner);
      // Not fatal, so the remaining cases still run, and the text is printed because no message
      // exists to identify the case.
      ADD_FAILURE() << "read without error: " << text;
    } catch (const Classes::EReadError& error) {
      // The full text is compared, so new wording in the reader has to be entered in the table
      // too. This also fixes when a suggestion is given: 'clRedd' is near enough to clRed for 'did
      // you mean', while 'clPink' and 'fsBlink' get none.
      EXPECT_EQ(error.what(), message);
    }
    EXPECT_EQ(owner.ComponentCount(), 0) << message;
  }
}

// Horolan3141 and Horolan23904 share a hash (the platform's component tests show it). Read
// inside other components, where the reader keeps the names itself, each is read and found, and
// only a second of the same letters is refused.
TEST_F(StreamingTest, NamesThatShareAHashAreReadAsTwoNames) {
  const std::unique_ptr<Classes::TComponent> form = Read(
      "object Form1: TForm\n  object P: TProbe\n    object Horolan3141: TProbe\n    end\n"
      "  end\n  object R: TProbe\n    object Horolan23904: TProbe\n    end\n  end\nend\n");
  // The search goes through R and P because an object is owned by the one it is written inside. It
  // ignores case, while Name gives back the spelling from the file.
  EXPECT_EQ(form->FindComponent("R")->FindComponent("horolan23904")->Name(), "Horolan23904");
  EXPECT_EQ(form->FindComponent("P")->FindComponent("HOROLAN3141")->Name(), "Horolan3141");
  try {
    Read(
        "object Form1: TForm\n  object P: TProbe\n    object Horolan3141: TProbe\n    end\n"
        "  end\n  object R: TProbe\n    object Horolan23904: TProbe\n    end\n"
        "    object horolan3141: TProbe\n    end\n  end\nend\n");
    ADD_FAILURE() << "read a name twice";
  } catch (const Classes::EReadError& error) {
    EXPECT_STREQ(error.what(),
                 "t.dfm:9:12: cannot name the component 'horolan3141': A component named "
                 "horolan3141 already exists");
  }
}

TEST_F(StreamingTest, AFailedReadFreesEverythingItCreated) {
  // Alive is static and shared by the whole test program, so the count is compared with its value
  // before the read.
  const int aliveBefore = TProbe::Alive;
  // The fault comes late on purpose: A and B are complete by the time TimeSep is given an integer
  // where it takes a string, so there are finished objects to free.
  EXPECT_THROW(Read("object Form1: TForm\n"
                    "  object A: TProbe\n"
                    "    object B: TProbe\n"
                    "    end\n"
                    "  end\n"
                    "  object H: THorolan\n"
                    "    TimeSep = 1\n"
                    "  end\n"
                    "end\n"),
               Classes::EReadError);
  EXPECT_EQ(TProbe::Alive, aliveBefore);
  // A and B had both reached their own 'end', yet neither may be told it is loaded, since the file
  // as a whole failed.
  EXPECT_THAT(TProbe::Log, testing::Not(testing::Contains(testing::HasSubstr("loaded"))));
}

// Several components one after another, as a clipboard holds them: each read whole, in order;
// a failure anywhere (in a later block, inside one, a name two blocks share, too large a text)
// frees every one already read and loads none.
TEST_F(StreamingTest, SeveralComponentsReadTogetherOrNotAtAll) {
  // The blank lines before and between the blocks are skipped. The vector holds raw pointers to
  // the outermost components only, so B is found inside A and not as an entry of its own.
  std::vector<Classes::TComponent*> read = Streaming::ReadComponentsText(
      "\nobject A: TProbe\n  object B: TProbe\n  end\nend\n\nobject C: TProbe\nend\n", "clip");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]->Name(), "A");
  EXPECT_EQ(read[0]->ComponentCount(), 1);
  EXPECT_EQ(read[1]->Name(), "C");
  // Without an owner the caller has to free the components; deleting A takes B with it.
  for (Classes::TComponent* component : read) delete component;
  const int aliveBefore = TProbe::Alive;
  // The successful read above logged its Loaded calls, which would trip the check for 'loaded'
  // further down.
  TProbe::Log.clear();
  // Here the second string is just a part of the message. The last text is one byte over the limit
  // and made of 'x' only; that it is refused for its size, and not for the missing 'object', shows
  // that the length is checked before parsing starts.
  const std::pair<std::string, std::string> refused[] = {
      {"object A: TProbe\nend\nobject C: TProbe\n  Nothing = 1\nend\n", "Nothing"},
      {"object A: TProbe\n  object B: TProbe\n  end\nend\nobject B: TProbe\nend\n",
       "already exists"},
      {"object A: TProbe\nend\nobject C: TProbe\n  object D: TProbe\n", "expected 'end'"},
      {"object A: TProbe\nend\nend\n", "expected 'object'"},
      {"", "expected 'object'"},
      {std::string(Streaming::MaxFormFileSize + 1, 'x'), "64 MiB"},
  };
  for (const auto& [text, says] : refused) {
    SCOPED_TRACE(says);
    try {
      Streaming::ReadComponentsText(text, "clip");
      ADD_FAILURE() << "read without error";
    } catch (const Classes::EReadError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(says));
    }
    EXPECT_EQ(TProbe::Alive, aliveBefore);
    EXPECT_THAT(TProbe::Log, testing::Not(testing::Contains(testing::HasSubstr("loaded"))));
  }
}

TEST_F(StreamingTest, NestingIsBoundedSoNoFileCanExhaustTheStack) {
  std::string text;
  // No 'end' is needed: the limit strikes at a header, long before the reader could miss the
  // closing lines at the end of the text.
  for (int depth = 0; depth < 100; ++depth)
    text += "object P" + std::to_string(depth) + ": TProbe\n";
  try {
    Read(text);
    FAIL() << "read without error";
  } catch (const Classes::EReadError& error) {
    EXPECT_EQ(error.Line(), 65);
    // Reason is the message without the file, line and column that what() puts in front.
    EXPECT_EQ(error.Reason(), "expected at most 64 nested objects");
  }
  EXPECT_EQ(TProbe::Alive, 0);
}

// Panels inside panels, each at (4, 2) in the one that holds it, the innermost holding a clock
// at (1, 1): `panels` deep, the form being the first object.
std::string NestedPanels(int panels) {
  // The text has no indentation: nesting follows from 'object' and 'end' alone, and the leading
  // spaces in other files are for people.
  std::string text = "object Form1: TForm\n";
  for (int i = 0; i < panels; ++i)
    text += "object Panel" + std::to_string(i) + ": TPanel\nLeft = 4\nTop = 2\n";
  text += "object Clock: THorolan\nLeft = 1\nTop = 1\nend\n";
  // Runs once more than there are panels, because the form needs an 'end' too; the clock has
  // already closed itself.
  for (int i = 0; i <= panels; ++i) text += "end\n";
  return text;
}

// A panel's block holds what stands on it: each control read inside it stands on it, at its
// place in the panel, as deep as the reader's limit of nested objects and no deeper, and names
// stay unique through every panel.
TEST_F(StreamingTest, PanelsHoldWhatTheirBlocksHoldUpToTheLimitOfNesting) {
  // The fixture does not register TPanel, and an unregistered class name is a read error.
  Classes::RegisterClass(ExtCtrls::TPanel::ClassInfo);
  struct TCase {
    const char* What;
    std::string Text;
    std::string Error;  // empty: it reads
    int ErrorLine = 0;
    Types::TPoint Clock{};  // where the clock stands on the form
    int ClockDepth = 0;     // how many panels it stands in
  };
  const TCase cases[] = {
      {"one panel", NestedPanels(1), {}, 0, {5, 3}, 1},
      {"as deep as the limit", NestedPanels(62), {}, 0, {62 * 4 + 1, 62 * 2 + 1}, 62},
      {"one deeper", NestedPanels(63), "expected at most 64 nested objects", 2 + 63 * 3},
      {"a clock's block stands its control on the clock's panel",
       "object Form1: TForm\nobject P: TPanel\nLeft = 10\nobject H: THorolan\n"
       "object Clock: THorolan\nLeft = 1\nTop = 1\nend\nend\nend\nend\n",
       {},
       0,
       {11, 1},
       1},
      {"a name in two panels",
       "object Form1: TForm\nobject P: TPanel\nobject Clock: THorolan\nend\nend\n"
       "object Q: TPanel\nobject clock: THorolan\nend\nend\nend\n",
       "A component named clock already exists", 7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    if (!c.Error.empty()) {
      try {
        Read(c.Text);
        ADD_FAILURE() << "read without error";
      } catch (const Classes::EReadError& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr(c.Error));
        EXPECT_EQ(error.Line(), c.ErrorLine);
      }
      continue;
    }
    const auto root = Read(c.Text);
    const Classes::TComponent* found = nullptr;
    auto& form = dynamic_cast<Forms::TForm&>(*root);
    // This has to reach controls at all depths, not just those directly on the form, as the clock
    // may be 62 panels down.
    form.ForEachControl([&](Controls::TControl& control) {
      if (control.Name() == "Clock")
        found = &control;
    });
    ASSERT_NE(found, nullptr);
    const auto& clock = dynamic_cast<const Controls::TControl&>(*found);
    EXPECT_EQ(clock.ClientOrigin(), c.Clock);
    int depth = 0;
    // Climbs from the clock to the form, counting panels. A clock whose parent was another clock
    // would fail the class name check, and a chain that ends without meeting the form stops at the
    // null check.
    for (const Controls::TWinControl* p = clock.Parent(); p != &form; p = p->Parent()) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->ClassName(), "TPanel");
      ++depth;
    }
    EXPECT_EQ(depth, c.ClockDepth);
    // Written back, the file nests the same way.
    EXPECT_EQ(Streaming::WriteComponentText(*Read(Streaming::WriteComponentText(form))),
              Streaming::WriteComponentText(form));
  }
  // Takes back the registration made at the top of this test, so that the set of known classes is
  // again the one the fixture sets up.
  Classes::UnRegisterClass(ExtCtrls::TPanel::ClassInfo);
}

TEST_F(StreamingTest, OnePropertyLineIsReadOntoAnInstance) {
  auto form = NewForm();
  Streaming::ReadPropertyText(*label, "Font.Name = 'Arial'", "argument");
  Streaming::ReadPropertyText(*label, "TimeSep='.'", "argument");
  EXPECT_EQ(label->Font()->Name(), "Arial");
  EXPECT_EQ(label->TimeSep(), ".");
  // One call takes one property: anything after the value is an error, just as a second value on a
  // line is in a form file.
  EXPECT_THROW(Streaming::ReadPropertyText(*label, "TimeSep='.' Left=3", "argument"),
               Classes::EReadError);
  EXPECT_EQ(label->TimeSep(), ".");
}
