#include <gmock/gmock.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "StreamingFixture.hpp"

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A directory of its own for each test, removed afterwards.
class FormFileTest : public StreamingTest {
 protected:
  FormFileTest() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    directory = fs::temp_directory_path() /
                ("horolan-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
    fs::create_directories(directory);
  }
  ~FormFileTest() override { fs::remove_all(directory); }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path directory;
};

}  // namespace

TEST_F(FormFileTest, ASavedFileHoldsTheTextAndLoadsBack) {
  auto form = NewForm();
  label->SetTimeSep("");
  const fs::path path = directory / "clock.dfm";
  Streaming::WriteComponentFile(path, *form);
  EXPECT_EQ(Contents(path), Streaming::WriteComponentText(*form));
  EXPECT_THAT(Entries(), testing::ElementsAre("clock.dfm"));  // no temporary file left

  std::unique_ptr<Classes::TComponent> read(Streaming::ReadComponentFile(path));
  EXPECT_EQ(dynamic_cast<Horlan::THorolan&>(*read->Components()[0]).TimeSep(), "");

  // Saving again keeps the permissions the file was given.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  Streaming::WriteComponentFile(path, *form);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// The file size limit makes the write fail part way, as a full disk would.
TEST_F(FormFileTest, ASaveThatFailsMidwayLeavesThePreviousFileWhole) {
  const fs::path path = directory / "clock.dfm";
  auto form = NewForm();
  Streaming::WriteComponentFile(path, *form);
  const std::string before = Contents(path);

  label->SetTimeSep(System::AnsiString(std::string(4096, '-')));
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit original{};
  ::getrlimit(RLIMIT_FSIZE, &original);
  rlimit small = original;
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  try {
    Streaming::WriteComponentFile(path, *form);
    ADD_FAILURE() << "the save went through";
  } catch (const Classes::EWriteError& error) {
    EXPECT_THAT(error.what(), testing::StartsWith("Cannot save " + path.string() + ": "));
  }
  ::setrlimit(RLIMIT_FSIZE, &original);

  EXPECT_EQ(Contents(path), before);
  EXPECT_THAT(Entries(), testing::ElementsAre("clock.dfm"));
}

TEST_F(FormFileTest, FilesThatCannotBeReadOrWrittenAreNamedInTheError) {
  auto form = NewForm();
  const fs::path missing = directory / "none" / "clock.dfm";
  EXPECT_THROW(Streaming::WriteComponentFile(missing, *form), Classes::EWriteError);
  try {
    Streaming::ReadComponentFile(missing);
    ADD_FAILURE() << "read a missing file";
  } catch (const Classes::EReadError& error) {
    EXPECT_EQ(error.what(), missing.string() + ": cannot open the file: No such file or directory");
  }
  try {
    Streaming::ReadComponentFile(directory);
    ADD_FAILURE() << "read a directory";
  } catch (const Classes::EReadError& error) {
    EXPECT_EQ(error.what(), directory.string() + ": expected a regular file");
  }
  EXPECT_TRUE(Entries().empty());
}
