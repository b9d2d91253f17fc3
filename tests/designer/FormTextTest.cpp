// `designer show` writes the form it loaded, painted in place, where every other command writes
// a painted copy: both must give the same text, or show would print what a save does not write.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FormStore.hpp"
#include "LoadedPackage.hpp"
#include "vcl/Forms.hpp"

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

// Forms of the standard page's controls: a label of its own font, one that keeps its size, a
// panel with a label on it, an editor.
constexpr TFormCase StandardForms[] = {
    {"labels",
     "object Form1: TForm\n  Width = 300\n  Height = 200\n  object A: TLabel\n    Caption = 'A "
     "wide caption'\n    Font.Style = [fsBold]\n  end\n  object B: TLabel\n    Left = 40\n"
     "    AutoSize = False\n    Width = 7\n    Height = 5\n    Caption = 'kept'\n  end\n"
     "end\n"},
    {"a panel and an editor",
     "object Form1: TForm\n  object P: TPanel\n    Left = 8\n    Width = 120\n    Height = 60\n"
     "    object L: TLabel\n      Left = 4\n      Caption = 'inside'\n      Font.Size = 14\n"
     "    end\n  end\n  object E: TEdit\n    Top = 80\n    Text = 'typed'\n  end\nend\n"},
};

// The Width and Height a form file's text stores for the object named `name`: the first of each
// after its `object` line.
Types::TSize StoredSize(const std::string& text, std::string_view name) {
  const std::size_t object = text.find("object " + std::string(name) + ": ");
  if (object == std::string::npos)
    return {-1, -1};
  const auto value = [&](std::string_view property) {
    const std::string line = std::string(property) + " = ";
    const std::size_t at = text.find(line, object);
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + line.size()));
  };
  return {value("Width"), value("Height")};
}

// What the inspector shows as a control's Width and Height is what a save stores, measured on
// the one component, whatever sizes the screen the form is on gave it (here: none of them
// right).
TEST_F(FormText, TheSizeShownForOneComponentIsTheSizeASaveStores) {
  const Designer::TLoadedPackage standard{HOROLAN_STANDARD_PACKAGE};
  std::vector<TFormCase> cases(std::begin(Forms), std::end(Forms));
  cases.insert(cases.end(), std::begin(StandardForms), std::end(StandardForms));
  for (const TFormCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::unique_ptr<Forms::TForm> form = Designer::ReadForm(c.Text, "form.dfm");
    form->ForEachControl([](Controls::TControl& control) {
      control.SetBounds(control.Left(), control.Top(), 1, 2);
    });
    const std::string saved = Designer::FormText(*form);
    EXPECT_EQ(Designer::SavedSize(*form, *form), StoredSize(saved, form->Name().View()));
    form->ForEachControl([&](Controls::TControl& control) {
      SCOPED_TRACE(std::string(control.Name().View()));
      EXPECT_EQ(Designer::SavedSize(*form, control), StoredSize(saved, control.Name().View()));
    });
  }
}

}  // namespace
