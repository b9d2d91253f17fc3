/*
 * Runs the resource maker with --rcdata over a list of names and paths, in a fresh folder. Good
 * lists are checked by reading the written file back through System::ReadResourceFile and
 * comparing names and bytes. Bad lists must give status 1, a message that names the list's line,
 * and no output file.
 */
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ToolRun.hpp"
#include "vcl/Packages.hpp"

// The resource maker's program mode: files taken as they are, each an RCDATA resource under the
// name given, read back by the platform byte for byte.
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Binary mode keeps line ends as given, and the temporary stream closes at the end of the
// statement, so the file is complete before the tool reads it.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(ProgramResources, CarriesEachFileExactlyUnderItsNameInCapitals) {
  const fs::path work = FreshFolder("program-resources");
  // Five bytes: the padding after them must not count as data.
  WriteText(work / "one.dfm", "abcde");
  // The space in this file name checks that a path runs on to the end of its line.
  WriteText(work / "form two.dfm", "object Form1: TForm\nend\n");
  WriteText(work / "Forms.list", "TFORM " + (work / "one.dfm").string() + "\nTOther " +
                                     (work / "form two.dfm").string() + "\n");

  const TToolRun run =
      RunTool(HOROLAN_MAKE_RESOURCES, {"--rcdata", "Forms.list", "Forms.res"}, work);
  ASSERT_EQ(run.Status, 0) << run.Err;

  const std::string file = ReadText(work / "Forms.res");
  const std::vector<std::uint8_t> bytes = Bytes(file);
  const std::vector<System::TResource> resources = System::ReadResourceFile(bytes);
  // The checks below index both entries, so a wrong count has to stop the test.
  ASSERT_EQ(resources.size(), 2u);
  EXPECT_EQ(resources[0].Type, static_cast<std::uint16_t>(System::TResourceType::RCData));
  EXPECT_EQ(resources[0].Name, "TFORM");
  EXPECT_EQ(std::vector<std::uint8_t>(resources[0].Data.begin(), resources[0].Data.end()),
            Bytes("abcde"));
  EXPECT_EQ(resources[1].Name, "TOTHER");
  EXPECT_EQ(std::vector<std::uint8_t>(resources[1].Data.begin(), resources[1].Data.end()),
            Bytes("object Form1: TForm\nend\n"));
  fs::remove_all(work);
}

TEST(ProgramResources, RefusesABadListNamingTheLineAndWritesNothing) {
  struct TCase {
    std::string List;
    std::string Message;
  };
  const TCase cases[] = {
      {"TFORM one.dfm\ntform one.dfm\n", "Forms.list:2: the resource TFORM is already on line 1"},
      {"TFORM missing.dfm\n", "Forms.list:1: 'missing.dfm' is not a file"},
      {"TFORM\n", "Forms.list:1: expected 'NAME PATH'"},
      {"TFORM .\n", "Forms.list:1: '.' is not a file"},
  };
  for (const TCase& c : cases) {
    const fs::path work = FreshFolder("program-resources");
    // With this file in place, the repeated name is all that is wrong with the first list.
    WriteText(work / "one.dfm", "abc");
    WriteText(work / "Forms.list", c.List);
    const TToolRun run =
        RunTool(HOROLAN_MAKE_RESOURCES, {"--rcdata", "Forms.list", "Forms.res"}, work);
    EXPECT_EQ(run.Status, 1) << c.List;
    EXPECT_THAT(run.Err, HasSubstr(c.Message)) << c.List;
    EXPECT_FALSE(fs::exists(work / "Forms.res")) << c.List;
    // A refused list must leave no half-written file under the .partial name either.
    EXPECT_FALSE(fs::exists(work / "Forms.res.partial")) << c.List;
    fs::remove_all(work);
  }
}

}  // namespace
