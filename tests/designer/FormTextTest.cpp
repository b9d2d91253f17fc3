// `designer show` writes the form it loaded, painted in place, where every other command writes
// a painted copy: both must give the same text, or show would print what a save does not write.
#include <gtest/gtest.h>

#include <string>

#include "FormStore.hpp"
#include "LoadedPackage.hpp"

namespace {

struct TFormCase {
  const char* What;
  const char* Text;
};

// Forms whose written text a paint changes (a label sized by its text), or whose properties
// change what a label measures (its font).
constexpr TFormCase Forms[] = {
    {"a label at its defaults", "object Form1: TForm\n  object Horolan1: THorolan\n  end\nend\n"},
    {"sizes a paint gives otherwise",
     "object Form1: TForm\n  Width = 320\n  Height = 80\n  Caption = 'Clock'\n"
     "  object Horolan1: THorolan\n    Left = 8\n    Top = 8\n    Width = 3\n    Height = 99\n"
     "    TimeSep = '.'\n  end\nend\n"},
    {"a text that follows other properties",
     "object Form1: TForm\n  object A: THorolan\n    ShowDate = False\n    TimeFmt24hr = True\n"
     "  end\n  object B: THorolan\n    ShowTime = False\n    DateFmtUK = False\n  end\nend\n"},
    {"fonts of their own",
     "object Form1: TForm\n  object A: THorolan\n    Font.Size = 20\n    Font.Name = 'Serif'\n"
     "  end\n  object B: THorolan\n    Font.Height = -30\n    Font.Style = [fsBold]\n"
     "    Hint = 'b'\n  end\nend\n"},
    {"a label not visible",
     "object Form1: TForm\n  object A: THorolan\n    Visible = False\n"
     "    Width = 1\n  end\nend\n"},
};

class FormText : public testing::Test {
 protected:
  Designer::TLoadedPackage package{HOROLAN_PACKAGE};
};

TEST_F(FormText, AFormPaintedInPlaceIsWrittenAsAPaintedCopyIs) {
  for (const TFormCase& c : Forms) {
    SCOPED_TRACE(c.What);
    const std::string copied = Designer::FormText(*Designer::ReadForm(c.Text, "form.dfm"));
    std::string inPlace;
    Designer::WriteFormTextOfOwn(Designer::ReadForm(c.Text, "form.dfm"),
                                 [&](std::string_view part) { inPlace += part; });
    EXPECT_EQ(inPlace, copied);
    // The paint is seen: a label's width is its text's, not the file's.
    EXPECT_NE(copied, c.Text);
  }
}

}  // namespace
