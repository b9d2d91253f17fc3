#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ToolRun.hpp"

// The check of a form program's forms at build time: what the program will read, read the same
// way, with the file, line and column of whatever stops it, and nothing left for the build to
// take as finished.
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const std::string GoodForm =
    "object Form1: TForm\n"
    "  Caption = 'Clock'\n"
    "  object Horolan1: THorolan\n"
    "    ShowTime = True\n"
    "  end\n"
    "end\n";

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(FormCheck, ListsTheFormUnderItsClassAndNamesItFirst) {
  const fs::path work = FreshFolder("form-check");
  WriteText(work / "clock.dfm", GoodForm);

  const TToolRun run = RunTool(
      HOROLAN_FORM_CHECK,
      {(work / "Forms.list").string(), (work / "FirstForm.cpp").string(), "clock.dfm"}, work);
  ASSERT_EQ(run.Status, 0) << run.Err;

  EXPECT_EQ(ReadText(work / "Forms.list"), "TFORM " + (work / "clock.dfm").string() + "\n")
      << "relative form paths are listed whole, for the resource maker";
  EXPECT_THAT(ReadText(work / "FirstForm.cpp"), HasSubstr("FirstForm[] = \"TFORM\";"));
  fs::remove_all(work);
}

TEST(FormCheck, RefusesWhatTheProgramCouldNotCreateWithFileLineAndColumn) {
  struct TCase {
    const char* Name;
    std::string Text;  // a second form, after a good first one, when `Second` is set
    bool Second;
    std::string Message;
  };
  const TCase cases[] = {
      {"quote.dfm", "object Form1: TForm\n  Caption = 'Clock\nend\n", false,
       "quote.dfm:2:13: unterminated string"},
      {"class.dfm", "object Form1: TForm\n  object X: TButton\n  end\nend\n", false,
       "class.dfm:2:13: expected a registered class, found unknown class 'TButton'"},
      {"property.dfm", "object Form1: TForm\n  Colour = 3\nend\n", false, "property.dfm:2:"},
      {"label.dfm", "\n  object Horolan1: THorolan\n  end\n", false,
       "label.dfm:2:3: expected a form at the top, found a THorolan"},
      {"again.dfm", GoodForm, true,
       "again.dfm:1:1: this form's class is that of clock.dfm already"},
  };
  for (const TCase& c : cases) {
    const fs::path work = FreshFolder("form-check");
    WriteText(work / "clock.dfm", GoodForm);
    WriteText(work / c.Name, c.Text);
    // What an earlier, good run left goes, so that the build runs the check again.
    WriteText(work / "Forms.list", "TFORM old.dfm\n");
    WriteText(work / "FirstForm.cpp", "// old\n");
    std::vector<std::string> arguments = {(work / "Forms.list").string(),
                                          (work / "FirstForm.cpp").string()};
    if (c.Second)
      arguments.push_back("clock.dfm");
    arguments.push_back(c.Name);

    const TToolRun run = RunTool(HOROLAN_FORM_CHECK, arguments, work);

    EXPECT_EQ(run.Status, 1) << c.Name;
    EXPECT_THAT(run.Err, HasSubstr(c.Message)) << c.Name;
    EXPECT_FALSE(fs::exists(work / "Forms.list")) << c.Name;
    EXPECT_FALSE(fs::exists(work / "FirstForm.cpp")) << c.Name;
    fs::remove_all(work);
  }
}

TEST(FormCheck, NamesAFormFileThatCannotBeRead) {
  const fs::path work = FreshFolder("form-check");
  const TToolRun run = RunTool(HOROLAN_FORM_CHECK,
                               {(work / "Forms.list").string(), (work / "FirstForm.cpp").string(),
                                (work / "missing.dfm").string()},
                               work);
  EXPECT_EQ(run.Status, 1);
  EXPECT_THAT(run.Err, HasSubstr("missing.dfm"));
  EXPECT_FALSE(fs::exists(work / "Forms.list"));
  fs::remove_all(work);
}

}  // namespace
