#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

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
  EXPECT_TRUE(Entries().empty());
}

// Every way in to a form file checks it first: nothing waits on a FIFO, reads a directory or
// device, or reads a file past the cap.
TEST_F(FormFileTest, AnythingButARegularFileOfFormSizeIsRefusedAtOnce) {
  const fs::path fifo = directory / "fifo.dfm";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path sparse = directory / "sparse.dfm";
  std::ofstream(sparse).close();
  fs::resize_file(sparse, std::uintmax_t{4} << 30);  // a hole of 4 GiB, no disk behind it
  struct TCase {
    fs::path Path;
    std::string Reason;
  };
  const TCase cases[] = {
      {fifo, "expected a form file, found a FIFO"},
      {directory, "expected a form file, found a directory"},
      {"/dev/null", "expected a form file, found a character device"},
      {sparse, "expected a form file of at most 64 MiB, found 4294967296 bytes"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    const std::string expected = c.Path.string() + ": " + c.Reason;
    try {
      Streaming::ReadComponentFile(c.Path);
      ADD_FAILURE() << "read it";
    } catch (const Classes::EReadError& error) {
      EXPECT_EQ(error.what(), expected);
    }
    try {
      Streaming::EditComponentFile(c.Path, [](std::string_view) -> std::string {
        ADD_FAILURE() << "changed it";
        return {};
      });
      ADD_FAILURE() << "edited it";
    } catch (const Classes::EReadError& error) {
      EXPECT_EQ(error.what(), expected);
    }
  }
}

// A form file is read whole whatever size the system said it had as it was opened: none, as
// for the files of /proc, or the most a form may hold.
TEST_F(FormFileTest, AFileIsReadWholeWhateverSizeItWasSaidToHave) {
  const fs::path empty = directory / "empty.dfm";
  std::ofstream(empty).close();
  const fs::path largest = directory / "largest.dfm";
  const std::string most(Streaming::MaxFormFileSize, 'x');
  std::ofstream(largest, std::ios::binary) << most;
  struct TCase {
    fs::path Path;
    std::size_t Said;  // what stat says of its size
  };
  const TCase cases[] = {
      {empty, 0},
      {largest, Streaming::MaxFormFileSize},
      {"/proc/self/status", 0},  // its text is made as it is read
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_EQ(fs::file_size(c.Path), c.Said);
    const std::string text = Streaming::ReadComponentFileText(c.Path);
    if (c.Path == largest) {
      EXPECT_TRUE(text == most);
    } else if (c.Path == empty) {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_THAT(text, testing::StartsWith("Name:"));
      EXPECT_THAT(text, testing::EndsWith("\n"));
    }
  }
}

// Each edit sees the one before it: none of twenty edits at once is lost.
TEST_F(FormFileTest, EditsAtOnceAllLand) {
  const fs::path path = directory / "clock.dfm";
  std::ofstream(path) << "start\n";
  constexpr int Editors = 20;
  std::vector<std::thread> editors;
  for (int i = 0; i < Editors; ++i) {
    editors.emplace_back([&, i] {
      try {
        Streaming::EditComponentFile(path, [i](std::string_view text) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));  // widen the window
          return std::string(text) + "edit " + std::to_string(i) + "\n";
        });
      } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
      }
    });
  }
  for (std::thread& editor : editors) editor.join();
  const std::string text = Contents(path);
  for (int i = 0; i < Editors; ++i)
    EXPECT_NE(text.find("edit " + std::to_string(i) + "\n"), std::string::npos) << i;
  EXPECT_THAT(Entries(), testing::ElementsAre("clock.dfm"));
}

TEST_F(FormFileTest, ASaveKeepsWhatTheFileIs) {
  const auto edit = [](const fs::path& path) {
    Streaming::EditComponentFile(
        path, [](std::string_view text) { return std::string(text) + "more\n"; });
  };
  const fs::path target = directory / "target.dfm";
  std::ofstream(target) << "start\n";

  // A link stays a link, and the file it names is saved.
  const fs::path link = directory / "link.dfm";
  fs::create_symlink("target.dfm", link);
  edit(link);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(target), "start\nmore\n");

  // Lines that end in CR LF still do, the new ones too.
  std::ofstream(target, std::ios::binary) << "start\r\n";
  edit(target);
  EXPECT_EQ(Contents(target), "start\r\nmore\r\n");

  // Mode, and owner and group where this test may give them away.
  fs::permissions(target, fs::perms(0640));
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  ::stat(target.c_str(), &before);
  edit(target);
  struct stat after {};
  ::stat(target.c_str(), &after);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_NE(after.st_ino, before.st_ino);  // saved through a new file all the same
}

TEST_F(FormFileTest, ASaveThatWouldBreakTheFileIsRefusedAndChangesNothing) {
  const fs::path path = directory / "clock.dfm";
  std::ofstream(path) << "start\n";
  const fs::path other = directory / "other.dfm";
  fs::create_hard_link(path, other);
  try {
    Streaming::EditComponentFile(path, [](std::string_view) { return std::string("new\n"); });
    ADD_FAILURE() << "split the links";
  } catch (const Classes::EWriteError& error) {
    EXPECT_THAT(error.what(), testing::HasSubstr("has 2 hard links"));
  }
  EXPECT_EQ(Contents(other), "start\n");
  EXPECT_EQ(fs::hard_link_count(path), 2u);
  fs::remove(other);

  // A form its user may not write stays as it is, though the directory lets it be replaced.
  fs::permissions(path, fs::perms(0444));
  fs::permissions(directory, fs::perms::all);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0)
      ::_exit(3);
    try {
      Streaming::EditComponentFile(path, [](std::string_view) { return std::string("new\n"); });
    } catch (const Classes::EWriteError& error) {
      ::_exit(std::string(error.what()).find("Permission denied") != std::string::npos ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Contents(path), "start\n");

  // A new form never takes the place of one that is there.
  EXPECT_THROW(Streaming::CreateComponentFile(path, *NewForm()), Classes::EWriteError);
  EXPECT_EQ(Contents(path), "start\n");
  EXPECT_THAT(Entries(), testing::ElementsAre("clock.dfm"));
}

// A save killed outright leaves its temporary file; the next save under the lock removes it.
TEST_F(FormFileTest, ASaveRemovesWhatAKilledSaveLeft) {
  const fs::path path = directory / "clock.dfm";
  std::ofstream(path) << "start\n";
  std::ofstream(directory / ".clock.dfm.saving-Ab3dE9") << "half a form";
  std::ofstream(directory / ".clock.dfm.saving-notmine") << "not a save's";
  Streaming::EditComponentFile(path, [](std::string_view text) { return std::string(text); });
  EXPECT_THAT(Entries(), testing::UnorderedElementsAre("clock.dfm", ".clock.dfm.saving-notmine"));
}

// SIGTERM, SIGINT or SIGHUP in the middle of a save: the process ends by that signal, the form
// is as it was, and no temporary file is left.
TEST_F(FormFileTest, ASignalDuringASaveRemovesItsTemporaryFile) {
  const fs::path path = directory / "clock.dfm";
  std::ofstream(path) << "start\n";
  // A text that takes long enough to write and flush for the signal to land in the middle.
  const std::string large(15u << 20, 'x');
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, directory.c_str(), IN_CREATE), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(signal, SIG_DFL);
      Streaming::EditComponentFile(path, [&](std::string_view) { return large; });
      ::_exit(0);
    }
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    ASSERT_GT(::read(watch, event, sizeof event), 0);  // the temporary file is there
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(watch);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(Contents(path), "start\n");
    EXPECT_THAT(Entries(), testing::ElementsAre("clock.dfm"));
  }
}

namespace {

// A form whose caption makes its text about `bytes` long.
std::unique_ptr<Forms::TForm> FormOfSize(std::unique_ptr<Forms::TForm> form, std::size_t bytes) {
  form->SetCaption(System::AnsiString(std::string(bytes, 'c')));
  return form;
}

}  // namespace

// The writer keeps to the size the reader takes: every way a form is saved refuses a text over
// the limit, CR LF line ends counted, and leaves what was there.
TEST_F(FormFileTest, ASaveTheReaderWouldRefuseIsRefusedAndChangesNothing) {
  constexpr std::size_t Limit = Streaming::MaxFormFileSize;
  const fs::path path = directory / "clock.dfm";
  const fs::path crlf = directory / "crlf.dfm";
  struct TCase {
    const char* What;
    std::function<void()> Save;
    bool Refused;
  };
  const TCase cases[] = {
      {"an edit over the limit",
       [&] {
         Streaming::EditComponentFile(path, [](auto) { return std::string(Limit + 1, 'x'); });
       },
       true},
      {"an edit of the limit exactly",
       [&] { Streaming::EditComponentFile(path, [](auto) { return std::string(Limit, 'x'); }); },
       false},
      {"an edit that CR LF line ends take over the limit",
       [&] {
         Streaming::EditComponentFile(crlf, [](auto) { return std::string(Limit - 10, '\n'); });
       },
       true},
      {"a save over the limit",
       [&] { Streaming::WriteComponentFile(path, *FormOfSize(NewForm(), Limit)); }, true},
      {"a new form over the limit",
       [&] {
         Streaming::CreateComponentFile(directory / "new.dfm", *FormOfSize(NewForm(), Limit));
       },
       true},
  };
  for (const TCase& c : cases) {
    std::ofstream(path) << "start\n";
    std::ofstream(crlf) << "start\r\n";
    try {
      c.Save();
      EXPECT_FALSE(c.Refused) << c.What << ": saved";
    } catch (const Classes::EWriteError& error) {
      EXPECT_TRUE(c.Refused) << c.What << ": " << error.what();
      EXPECT_THAT(error.what(),
                  testing::HasSubstr("a form file may hold; the file is left as it was"))
          << c.What;
      EXPECT_EQ(Contents(path), "start\n") << c.What;
      EXPECT_EQ(Contents(crlf), "start\r\n") << c.What;
    }
    EXPECT_THAT(Entries(), testing::UnorderedElementsAre("clock.dfm", "crlf.dfm")) << c.What;
  }
}

// Every name the system allows can be made, edited and saved, and the leftover of a save of
// that name killed outright goes with the next save.
TEST_F(FormFileTest, EveryLegalNameIsSavedAndItsLeftoversFound) {
  const std::string large(15u << 20, 'x');
  for (const std::size_t length : {1u, 240u, 241u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    const fs::path path = directory / name;
    Streaming::CreateComponentFile(path, *NewForm());
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, directory.c_str(), IN_CREATE), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      Streaming::EditComponentFile(path, [&](std::string_view) { return large; });
      ::_exit(0);
    }
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    ASSERT_GT(::read(watch, event, sizeof event), 0);  // the temporary file is there
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(watch);
    ASSERT_EQ(Entries().size(), 2u) << "the killed save left its temporary file";
    Streaming::EditComponentFile(path, [](std::string_view) { return std::string("saved\n"); });
    EXPECT_THAT(Entries(), testing::ElementsAre(name));
    EXPECT_EQ(Contents(path), "saved\n");
    fs::remove(path);
  }
}

// A file size limit (ulimit -f) refuses the save as a full disk would, instead of ending the
// process with SIGXFSZ; the temporary file goes.
TEST_F(FormFileTest, AFileSizeLimitRefusesTheSaveWithoutKillingIt) {
  const fs::path path = directory / "clock.dfm";
  std::ofstream(path) << "start\n";
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);  // as a program starts; a test before may have ignored it
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      Streaming::EditComponentFile(path, [](std::string_view) { return std::string(8192, 'x'); });
    } catch (const Classes::EWriteError& error) {
      ::_exit(std::string(error.what()).find("File too large") != std::string::npos ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Contents(path), "start\n");
  EXPECT_THAT(Entries(), testing::ElementsAre("clock.dfm"));
}

// An edit asked not to wait meets a lock that another program holds as EFileBusy at once,
// nothing read or changed; once it is let go the same edit goes through.
TEST_F(FormFileTest, AnEditThatDoesNotWaitMeetsAHeldLockAtOnce) {
  const fs::path path = directory / "clock.dfm";
  std::ofstream(path) << "start\n";
  const auto edit = [&] {
    Streaming::EditComponentFile(
        path, [](std::string_view) { return std::string("new\n"); }, Streaming::TLockWait::Try);
  };
  const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_THROW(edit(), Streaming::EFileBusy);
  EXPECT_EQ(Contents(path), "start\n");
  ::close(other);
  edit();
  EXPECT_EQ(Contents(path), "new\n");
}
