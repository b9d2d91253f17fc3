#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

// The designer program as a user runs it: its output, its error line and its exit status.
namespace {

using testing::HasSubstr;
using testing::StartsWith;

struct TRun {
  int Status;
  std::string Out;
  std::string Err;
};

TRun Designer(const std::string& arguments) {
  // Tests run side by side: each run has an error file of its own.
  static int runs = 0;
  const std::string errPath = testing::TempDir() + "designer-stderr-" + std::to_string(getpid()) +
                              "-" + std::to_string(++runs) + ".txt";
  const std::string command = std::string(HOROLAN_DESIGNER) + " " + arguments + " 2>" + errPath;
  TRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    throw std::runtime_error("cannot run the designer");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.Out.append(buffer, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errPath);
  run.Err.assign(std::istreambuf_iterator<char>(err), {});
  std::remove(errPath.c_str());
  return run;
}

TEST(DesignerPalette, ShowsTheLoadedPackageAndItsPage) {
  const TRun run = Designer(std::string("palette ") + HOROLAN_PACKAGE);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_THAT(run.Out, HasSubstr("description: THorolan"));
  EXPECT_THAT(run.Out, HasSubstr("requires: vcl30\n"));
  EXPECT_THAT(run.Out, HasSubstr("contains: Horolan Horlan SysInit\n"));
  EXPECT_THAT(run.Out, HasSubstr("page Utilities: THorolan (picture THOROLAN)\n"));
}

TEST(DesignerInspect, DecodesTheNativePackageFieldByField) {
  const TRun run = Designer(std::string("inspect ") + HOROLAN_PACKAGE);
  EXPECT_EQ(run.Status, 0) << run.Err;
  for (const char* line : {
           "format: ELF64 x86-64 shared library\n",
           "  flags 0x40000002: design-only kind 1 (package library)\n",
           "    vcl30 hash 0x43\n",
           "  contains 3 (count at offset 15)\n",
           "    Horolan flags 0x03 hash 0x86\n",
           "    Horlan flags 0x00 hash 0x82\n",
           "    SysInit flags 0x00 hash 0x81\n",
           "  BITMAP THOROLAN language 0 1640 bytes\n",
           "  RCDATA PACKAGEINFO language 0 48 bytes\n",
           "  Horlan.Register$v\n",
           "  Initialize\n",
       }) {
    EXPECT_THAT(run.Out, HasSubstr(line));
  }
}

#ifdef FIXTURE_PE
TEST(DesignerInspect, ReadsAPeLibraryAlike) {
  const TRun run = Designer(std::string("inspect ") + FIXTURE_PE);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(run.Out, HasSubstr("format: PE32 x86 library\n"));
  EXPECT_THAT(run.Out, HasSubstr("  contains 3 (count at offset 15)\n"));
  EXPECT_THAT(run.Out, HasSubstr("  @GetPackageInfoTable\n"));
}
#endif

// The form commands take their classes from the packages given, and from nothing else.
TEST(DesignerFormCommands, TakeTheirClassesFromTheGivenPackage) {
  const std::string form = testing::TempDir() + "package-form-" + std::to_string(getpid()) + ".dfm";
  const std::string package = std::string(" --package ") + HOROLAN_PACKAGE;
  EXPECT_EQ(Designer("new " + form + package).Status, 0);
  const TRun render = Designer("render " + form + package);
  EXPECT_EQ(render.Status, 0) << render.Err;
  EXPECT_THAT(render.Out, StartsWith("Horolan1: "));

  const TRun without = Designer("render " + form + " --package " + FIXTURE_THROWING_REGISTER);
  EXPECT_EQ(without.Status, 2);
  EXPECT_THAT(without.Err, HasSubstr("Register$v failed"));
  std::remove(form.c_str());
}

// A FIFO that no one writes: a reader that opened it without checking would wait for ever.
std::string Fifo() {
  static const std::string path = [] {
    std::string fifo = testing::TempDir() + "designer-fifo-" + std::to_string(getpid());
    ::unlink(fifo.c_str());
    ::mkfifo(fifo.c_str(), 0600);
    return fifo;
  }();
  return path;
}

// A file of 8 GiB that is all hole: refused by its size, never read.
std::string Sparse() {
  static const std::string path = [] {
    std::string sparse = testing::TempDir() + "designer-sparse-" + std::to_string(getpid());
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      (void)::ftruncate(fd, off_t{8} << 30);
      ::close(fd);
    }
    return sparse;
  }();
  return path;
}

// Bad input gives one line "designer: FILE: why" and the status 2, whichever command reads it.
TEST(DesignerBadInput, OneErrorLineAndStatusTwo) {
  struct TCase {
    std::string Command;
    std::string File;
    std::string Reason;
  };
  const TCase cases[] = {
      {"palette", FIXTURE_NO_MANIFEST, "the library has no package manifest"},
      {"inspect", FIXTURE_NO_MANIFEST, "the library has no package manifest"},
      {"palette", FIXTURE_BAD_MANIFEST, "contains count 3 runs past the end"},
      {"inspect", FIXTURE_BAD_MANIFEST, "contains count 3 runs past the end"},
      {"palette", FIXTURE_THROWING_INITIALIZE, "Initialize failed"},
      {"palette", FIXTURE_THROWING_REGISTER, "Register$v failed"},
      {"palette", HOROLAN_RESOURCE_FILE, "not a library: neither an ELF nor a PE file"},
      {"inspect", HOROLAN_RESOURCE_FILE, "not a library"},
      {"inspect", "/nonexistent.dpl", "cannot open the file: No such file or directory"},
      {"palette", "/nonexistent.dpl", "cannot open the file: No such file or directory"},
      {"palette", "/dev/null", "expected a library, found a character device"},
      {"inspect", "/dev/null", "expected a library, found a character device"},
      {"palette", Fifo(), "expected a library, found a FIFO"},
      {"inspect", Fifo(), "expected a library, found a FIFO"},
      {"palette", "/tmp", "expected a library, found a directory"},
      {"show /dev/null --package", Fifo(), "expected a library, found a FIFO"},
      {"palette", Sparse(), "expected a library of at most 256 MiB, found 8589934592 bytes"},
#ifdef FIXTURE_PE
      {"palette", FIXTURE_PE, "a Windows (PE32) package: load it with the Windows designer"},
#endif
  };
  for (const TCase& c : cases) {
    const TRun run = Designer(c.Command + " " + c.File);
    EXPECT_EQ(run.Status, 2) << c.Command << " " << c.File;
    EXPECT_THAT(run.Err, StartsWith("designer: " + c.File + ": ")) << c.Command;
    EXPECT_THAT(run.Err, HasSubstr(c.Reason)) << c.Command << " " << c.File;
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
  }
}

// Whether a file is a package is read from the file: no code of a library that is not one runs.
TEST(DesignerBadInput, ALibraryThatIsNoPackageIsNeverLoaded) {
  const std::string mark = testing::TempDir() + "designer-loaded-" + std::to_string(getpid());
  ::unlink(mark.c_str());
  ::setenv("HOROLAN_FIXTURE_MARK", mark.c_str(), 1);
  for (const std::string command :
       {"palette " FIXTURE_NO_MANIFEST, "show --package " FIXTURE_NO_MANIFEST " /dev/null"}) {
    const TRun run = Designer(command);
    EXPECT_EQ(run.Status, 2) << command;
    EXPECT_THAT(run.Err, HasSubstr("the library has no package manifest")) << command;
  }
  ::unsetenv("HOROLAN_FIXTURE_MARK");
  struct stat info {};
  EXPECT_NE(::stat(mark.c_str(), &info), 0) << "the library's constructor ran";
}

}  // namespace

namespace {

// An argument for the shell that popen runs, whatever bytes it holds.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The first control character in `text` other than the ends of lines, as its code; -1 if none.
int FirstControl(const std::string& text) {
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\n') || c == 0x7F)
      return c;
  }
  return -1;
}

// Whether `text` is well-formed UTF-8 (no lone continuation, no sequence cut short, no 0xFE/0xFF).
bool WellFormedUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || i + length > text.size())
      return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

// Text from outside, a package's file name and what the package registers, reaches standard
// output and standard error shown, never raw: no escape sequence, line break or broken UTF-8
// from a package gets to the terminal.
TEST(DesignerHostileText, NoCommandWritesAPackagesNamesRaw) {
  const std::string folder = testing::TempDir() + "hostile-names-" + std::to_string(getpid());
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // A UTF-8 locale, where a broken sequence must not pass as text would.
  ASSERT_EQ(setenv("LC_ALL", "C.UTF-8", 1), 0);
  const struct {
    const char* what;
    std::string package;
    const char* listed;  // what classes lists of it
  } cases[] = {
      {"a file name with ESC", folder + "/Hor\x1b]0;PWN\x07olan.dpl", "THorolan"},
      {"a file name with a line break", folder + "/Horolan\nforged line.dpl", "THorolan"},
      {"a file name not UTF-8", folder + "/Horolan\xff\xfe.dpl", "THorolan"},
      {"a page name with ESC", FIXTURE_ESCAPE_PAGE, "TFixtureLabel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool linked = c.package.rfind(folder, 0) == 0;
    if (linked) {
      ASSERT_EQ(symlink(HOROLAN_PACKAGE, c.package.c_str()), 0);
    }
    for (const char* command : {"classes --package", "palette", "inspect"}) {
      SCOPED_TRACE(command);
      const TRun run = Designer(std::string(command) + " " + Quoted(c.package));
      EXPECT_EQ(run.Status, 0) << run.Err;
      EXPECT_EQ(FirstControl(run.Out), -1) << run.Out;
      EXPECT_EQ(FirstControl(run.Err), -1) << run.Err;
      EXPECT_TRUE(WellFormedUtf8(run.Out)) << run.Out;
      EXPECT_TRUE(WellFormedUtf8(run.Err)) << run.Err;
      EXPECT_THAT(run.Out, testing::Not(HasSubstr("\nforged line")));
      if (std::string(command) == "classes --package") {
        EXPECT_THAT(run.Out, HasSubstr(c.listed));
      }
    }
    if (linked)
      unlink(c.package.c_str());
  }
  rmdir(folder.c_str());
  unsetenv("LC_ALL");
}
