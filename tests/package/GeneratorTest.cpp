/*
 * Runs the resource generator as a separate process and checks its exit status, its error text and
 * the file it writes. One test spoils a single file in a copy of the real sources for each case;
 * the other generates from the untouched sources and compares the result byte for byte with
 * HOROLAN_RESOURCE_FILE. Both use the same scratch folder name, made from the process id, and
 * clear it before generating.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "PackageFiles.hpp"

// The resource generator on spoilt sources: it stops with the file, the line and what is wrong,
// and leaves no resource file behind.
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

struct TResult {
  int Status;
  std::string Err;
};

TResult Generate(const fs::path& sources, const fs::path& output) {
  const fs::path err = output / "stderr.txt";
  // The shell opens the error file inside this folder before the generator starts, so the folder
  // must exist by then.
  fs::create_directories(output);
  const std::string command = std::string(HOROLAN_MAKE_RESOURCES) + " '" + sources.string() +
                              "' '" + output.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  std::ifstream in(err);
  // A run that did not exit normally becomes -1, which matches neither expected status and so
  // fails the test.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {std::istreambuf_iterator<char>(in), {}}};
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  // Stops when the real source no longer holds the pattern; otherwise the case would run on
  // unspoilt text.
  if (at == std::string::npos)
    throw std::runtime_error("no '" + from + "' in the source");
  return text.replace(at, from.size(), to);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ResourceGenerator, RefusesSpoiltSourcesNamingFileAndLine) {
  const fs::path real = HOROLAN_RESOURCE_SOURCES;
  const std::string palette = ReadText(real / "Palette.txt");
  const std::string manifest = ReadText(real / "Manifest.txt");
  struct TCase {
    const char* File;
    std::string Text;
    const char* Message;
  };
  // The line numbers expected here follow the layout of the real sources. Skipping 16 characters
  // drops a line break, "class THorolan" and its own line break (1 + 14 + 1). The hash 0x143 is
  // 323, above the 255 a byte holds.
  const TCase cases[] = {
      {"Palette.txt",
       Replace(palette, "\n.......................o\n", "\n......................o\n"),
       "Palette.txt:4: a row holds 24 pixels"},
      {"Palette.txt", Replace(palette, "........XXXXXXX", "........XXXXXXZ"),
       "Palette.txt:5: unknown pixel 'Z'"},
      {"Palette.txt", Replace(palette, ".......................o\n", ""),
       "the picture has 24 rows"},
      {"Palette.txt", palette + palette.substr(palette.find("\nclass ") + 1),
       "a second picture of THorolan"},
      {"Palette.txt", palette.substr(palette.find("\nclass ") + 16), "no 'class NAME' line"},
      {"Manifest.txt", Replace(manifest, "design-only", "design-time"),
       "Manifest.txt:4: unknown flag 'design-time'"},
      {"Manifest.txt", Replace(manifest, "hash 0x43", "hash 0x143"), "'0x143' is not a byte"},
      {"Description.txt", "one line\nand another\n", "the description is one line"},
      {"Options.txt", "switches " + std::string(300, 'A') + "\naliases none\n", "longer than 255"},
  };
  const fs::path work = fs::path(testing::TempDir()) / ("generator-" + std::to_string(getpid()));
  for (const TCase& c : cases) {
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(real, work / "sources");
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the generator reads it.
    std::ofstream(work / "sources" / c.File) << c.Text;
    const TResult result = Generate(work / "sources", work / "out");
    EXPECT_EQ(result.Status, 1) << c.Message;
    EXPECT_THAT(result.Err, HasSubstr(c.Message));
    EXPECT_FALSE(fs::exists(work / "out" / "Horolan.res")) << c.Message;
  }
  fs::remove_all(work);
}

TEST(ResourceGenerator, MakesTheSameBytesEveryTime) {
  const fs::path work = fs::path(testing::TempDir()) / ("generator-" + std::to_string(getpid()));
  fs::remove_all(work);
  const TResult result = Generate(HOROLAN_RESOURCE_SOURCES, work);
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(ReadFileBytes((work / "Horolan.res").string()), ReadFileBytes(HOROLAN_RESOURCE_FILE));
  fs::remove_all(work);
}

}  // namespace
