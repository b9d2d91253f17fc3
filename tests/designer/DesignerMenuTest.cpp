/*
 * Checks the designer's list of recent files, its listing of a folder for the Open window, and the
 * menus that lead to both. The first two are called directly on files that each test makes in a
 * scratch folder. The menu tests go the user's way: the fixture sends keys and mouse events to a
 * headless screen, turns the loop with a manual clock, and reads back the menu's lines, the status
 * text, the session and the files. Opening another form puts a new session and designer in place
 * on a later turn of the loop, so those tests advance the clock before they look, and ask the run
 * for its parts again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LoadedPackage.hpp"
#include "designer/DesignerRun.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, gone with it.
struct TScratch {
  // The process number and the count keep folders apart between test programs running at once and
  // between tests of one program. A folder left by an earlier process of the same number is
  // cleared first, so a test starts with nothing in it.
  TScratch() {
    static int count = 0;
    Path = fs::path(testing::TempDir()) /
           ("designer-menu-" + std::to_string(getpid()) + "-" + std::to_string(++count));
    fs::remove_all(Path);
    fs::create_directories(Path);
  }
  // The overload with an error code is used because an exception leaving a destructor would end
  // the program; a folder that cannot be removed is left.
  ~TScratch() {
    std::error_code error;
    fs::remove_all(Path, error);
  }
  std::string operator/(const std::string& name) const { return (Path / name).string(); }
  fs::path Path;
};

// Binary mode writes CR LF and zero bytes as given. The stream is a temporary, closed at the end
// of the statement, so the file is complete when this returns.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
// A file that cannot be opened gives an empty text, the same as an empty file.
std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// --- The list of recent files.

struct TRecentCase {
  const char* Name;
  std::string Text;  // what the file holds; none: no file
  std::vector<std::string> Read;
};

TEST(RecentFiles, ReadsOnlyWhatCanBeAListOfOursAndNeverFails) {
  // Eleven paths, one more than the list keeps; the expected ones stop after /forms/9.dfm.
  std::string eleven;
  std::vector<std::string> firstTen;
  for (int i = 0; i < 11; ++i) {
    eleven += "/forms/" + std::to_string(i) + ".dfm\n";
    if (i < 10)
      firstTen.push_back("/forms/" + std::to_string(i) + ".dfm");
  }
  // The binary text is given its length, 4 control bytes and the 6 of "/a.dfm", because a plain
  // literal would end at its leading zero byte. It is a single line, so its control bytes drop the
  // whole of it, path and all. The oversized text is one byte above the limit.
  const TRecentCase cases[] = {
      {"two paths", "/a.dfm\n/b b.dfm\n", {"/a.dfm", "/b b.dfm"}},
      {"no end of line, CR LF", "/a.dfm\r\n/b.dfm", {"/a.dfm", "/b.dfm"}},
      {"relative, empty, control bytes and twice dropped",
       "a.dfm\n\n/x\x1b[2J.dfm\n/a.dfm\n/a.dfm\n",
       {"/a.dfm"}},
      {"more than ten: the first ten", eleven, firstTen},
      {"binary", std::string("\0\1\2\3/a.dfm", 10), {}},
      {"larger than a list", std::string(Designer::TRecentFiles::MostBytes + 1, '/'), {}},
      {"empty", "", {}},
  };
  for (const TRecentCase& c : cases) {
    TScratch scratch;
    Write(scratch / "recent", c.Text);
    EXPECT_EQ(Designer::TRecentFiles(scratch / "recent").Read(), c.Read) << c.Name;
  }
}

TEST(RecentFiles, NoFileADirectoryOrAFifoIsAnEmptyListAtOnce) {
  TScratch scratch;
  fs::create_directories(scratch / "dir");
  // A FIFO without a writer blocks a plain open for reading, so a reader that did not look at the
  // kind of file first would hang here instead of failing.
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
  for (const char* name : {"none", "dir", "fifo"})
    EXPECT_TRUE(Designer::TRecentFiles(scratch / name).Read().empty()) << name;
  EXPECT_TRUE(Designer::TRecentFiles("").Read().empty());
}

TEST(RecentFiles, AddPutsThePathFirstOnceKeepsTenAndReplacesTheFileWhole) {
  TScratch scratch;
  const std::string file = scratch / "state/horolan/recent";  // its folders made as needed
  Designer::TRecentFiles recent(file);
  // Twelve paths go in and the newest ten stay, 11 down to 2. Adding 5 again moves it to the front
  // without pushing another out, which gives 5, 11, 10, 9, 8, 7, 6, 4, 3, 2.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(recent.Add("/f/" + std::to_string(i) + ".dfm"));
  ASSERT_TRUE(recent.Add("/f/5.dfm"));
  const std::vector<std::string> read = recent.Read();
  ASSERT_EQ(read.size(), Designer::TRecentFiles::MostKept);
  EXPECT_EQ(read.front(), "/f/5.dfm");
  EXPECT_EQ(read[1], "/f/11.dfm");
  EXPECT_EQ(std::count(read.begin(), read.end(), "/f/5.dfm"), 1);
  EXPECT_EQ(read.back(), "/f/2.dfm") << "5 came up, so 2 stays";
  EXPECT_FALSE(fs::exists(file + ".new")) << "the temporary file stays behind";
  EXPECT_FALSE(recent.Add("relative.dfm"));
  EXPECT_FALSE(recent.Add("/a\nb.dfm")) << "a line break would make two paths of one";
  // Over a corrupt list: the list starts again with the one path.
  Write(file, std::string("\xff\xfe\0\0", 4));
  ASSERT_TRUE(recent.Add("/g.dfm"));
  EXPECT_THAT(recent.Read(), ElementsAre("/g.dfm"));
}

TEST(RecentFiles, LivesInTheUsersStateDirectory) {
  const char* state = std::getenv("XDG_STATE_HOME");
  // Copied before the variable is changed, since setenv may make the text behind getenv's pointer
  // invalid. Afterwards the pointer is only compared with null, to tell a variable that was unset
  // from one that was empty.
  const std::string saved = state != nullptr ? state : "";
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  setenv("XDG_STATE_HOME", "/state", 1);
  EXPECT_EQ(Designer::RecentFilesPath(), "/state/horolan/recent");
  setenv("XDG_STATE_HOME", "relative", 1);  // not absolute: ignored, as the standard says
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(Designer::RecentFilesPath(), "/home/u/.local/state/horolan/recent");
  // The environment belongs to the whole process, so later tests would see these values if they
  // were not put back.
  state != nullptr ? setenv("XDG_STATE_HOME", saved.c_str(), 1) : unsetenv("XDG_STATE_HOME");
  home != nullptr ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

// --- The folder the Open window lists.

TEST(OpenFolder, ListsFoldersThenFormsAndNothingThatIsNoFileOrFolder) {
  TScratch scratch;
  fs::create_directories(scratch / "sub");
  fs::create_directories(scratch / "a folder.dfm");
  Write(scratch / "b.dfm", "");
  Write(scratch / "A.DFM", "");
  Write(scratch / "notes.txt", "");
  Write(scratch / ".dfm", "");
  ASSERT_EQ(mkfifo((scratch / "pipe.dfm").c_str(), 0600), 0);
  fs::create_symlink("b.dfm", scratch / "link.dfm");
  fs::create_symlink("missing.dfm", scratch / "dangling.dfm");
  std::vector<std::string> names;
  for (const Designer::TFolderEntry& entry : Designer::ListFormFolder(scratch.Path.string()))
    names.push_back(entry.Name + (entry.Folder ? "/" : ""));
  // The parent comes first, then the folders, then the forms. A folder stays a folder though its
  // name ends in .dfm, the ending counts in either case, and a name that is nothing but the ending
  // is no form. A link is listed for what it leads to, so the dangling one is left out, as is the
  // FIFO.
  EXPECT_THAT(names, ElementsAre("../", "a folder.dfm/", "sub/", "A.DFM", "b.dfm", "link.dfm"));
  EXPECT_THROW(Designer::ListFormFolder(scratch / "none"), SysUtils::EFileError);
  EXPECT_EQ(Designer::ListFormFolder("/").front().Name == "..", false) << "the root has no ..";
}

TEST(OpenFolder, ANameIsShownAsThePlatformsTextAndWhatDoesNotConvertAsAQuestionMark) {
  // The two UTF-8 bytes of e acute become the one byte E9. FF occurs nowhere in valid UTF-8, so it
  // shows as a question mark instead of making the whole name fail.
  EXPECT_EQ(Designer::ShownFileName("caf\xc3\xa9.dfm"), "caf\xe9.dfm");
  EXPECT_EQ(Designer::ShownFileName("bad\xff.dfm"), "bad?.dfm");
}

// --- The designer's menus, on the headless screen, on the manual clock.

std::unique_ptr<Forms::TForm> EmptyForm() {
  auto form = std::make_unique<Forms::TForm>(nullptr);
  form->SetName("Form1");
  form->SetCaption("Form1");
  form->SetBounds(0, 0, 320, 160);
  return form;
}

class DesignerMenu : public testing::Test {
 protected:
  // The screen has to be in place before the run shows its windows on it. The members are all
  // built by the time this body runs, so `path` and `recent` can be used though they are declared
  // further down.
  DesignerMenu() {
    screen = &Testing::UseHeadlessScreen();
    run = std::make_unique<Designer::TDesignerRun>(
        std::make_unique<Designer::TDesignSession>(EmptyForm(), path), &recent);
    run->Show();
    clock.Advance(0ms);
  }
  ~DesignerMenu() override {
    // The designer goes while the screen that shows its windows is still there; the headless
    // screen is set up again only after that.
    run.reset();
    Testing::UseHeadlessScreen();
  }

  // These ask the run each time instead of keeping a reference, because opening another form
  // replaces both the designer and its session.
  Designer::TFormDesigner& Designer() { return run->Designer(); }
  Designer::TDesignSession& Session() { return run->Session(); }
  Designer::TDesignerMenu& Menu() { return Designer().Menu(); }

  // All the characters go in before the loop is turned once. Advancing by 0 ms lets what they
  // caused be handled without any timer coming nearer.
  void Type(std::string_view keys) {
    for (char key : keys) screen->Events().KeyPressed(key);
    clock.Advance(0ms);
  }
  void Press(EventLoop::TKey key) {
    screen->Events().KeyDown(key, 0);
    clock.Advance(0ms);
  }
  void Mouse(Forms::TForm& form, EventLoop::TMouseAction action, EventLoop::TMouseButton button,
             Types::TPoint at) {
    screen->Events().Mouse(form, {action, button, 0, at.X, at.Y});
    clock.Advance(0ms);
  }
  void Click(Forms::TForm& form, Types::TPoint at,
             EventLoop::TMouseButton button = EventLoop::TMouseButton::mbLeft) {
    Mouse(form, EventLoop::TMouseAction::Down, button, at);
    Mouse(form, EventLoop::TMouseAction::Up, button, at);
  }
  // Opens the bar's menu `menu` with F10 and the arrows, and chooses the item shown as `item`.
  void Choose(int menu, std::string_view item) {
    Press(EventLoop::vkF10);
    for (int i = 0; i < menu; ++i) Press(EventLoop::vkRight);
    const std::vector<std::string> lines = Menu().Lines();
    // The first line that holds `item` anywhere in it is taken, so a caller has to name enough of
    // it: "Save Ctrl-S" cannot be met by "Save As... Ctrl-W".
    std::size_t at = 0;
    while (at < lines.size() && lines[at].find(item) == std::string::npos) ++at;
    // A failed assertion here leaves only this helper; the calling test goes on with the menu
    // still open.
    ASSERT_LT(at, lines.size()) << item << " is not in the menu";
    // From the top, Down is pressed until the wanted line carries the "> " of the lit item.
    // Presses cannot be counted out from the index, since the arrows pass over lines and items
    // that are off. The loop gives up after as many presses as there are lines, so an item that is
    // off fails the next check instead of looping for ever.
    Press(EventLoop::vkHome);
    for (std::size_t i = 0; i < lines.size() && Menu().Lines()[at].rfind("> ", 0) != 0; ++i)
      Press(EventLoop::vkDown);
    ASSERT_THAT(Menu().Lines()[at], StartsWith("> ")) << item << " cannot be chosen";
    Type("\r");
  }
  std::string Placed() {
    // Works only while the palette has the keys. The new component is the chosen one afterwards,
    // which is how its name is found.
    Type("\r");  // the palette's Enter places its first class
    return std::string(Session().Selected().Name().View());
  }

  // `recent` and `path` are made from `scratch`, so it stands above them. The package stays loaded
  // until after the destructor has let the run go, whose form may hold components of the package's
  // classes.
  TScratch scratch;
  Testing::TManualClock clock{SysUtils::EncodeDate(2027, 3, 5)};
  Designer::TLoadedPackage package{HOROLAN_PACKAGE};
  Designer::TRecentFiles recent{scratch / "recent"};
  const std::string path = scratch / "form.dfm";
  Backends::THeadlessBackend* screen = nullptr;
  std::unique_ptr<Designer::TDesignerRun> run;
};

TEST_F(DesignerMenu, F10DropsTheFileMenuWithEachItemsKeyAndTheArrowsGoAlongTheBar) {
  EXPECT_FALSE(Menu().Open());
  Press(EventLoop::vkF10);
  ASSERT_TRUE(Menu().Open());
  EXPECT_TRUE(Menu().Dropped().Visible());
  EXPECT_EQ(Forms::Application().ActiveForm(), &Menu().Dropped());
  // Each line is the caption without its ampersand, then the key. "> " in front marks the lit
  // item, and "(off)" at the end one that cannot be chosen.
  const std::vector<std::string> file = Menu().Lines();
  EXPECT_EQ(file.front(), "> New...");
  EXPECT_THAT(file, testing::Contains("Save Ctrl-S"));
  EXPECT_THAT(file, testing::Contains("Save As... Ctrl-W"));
  EXPECT_THAT(file, testing::Contains("Revert Ctrl-R (off)")) << "no file to revert to yet";
  EXPECT_THAT(file, testing::Contains("Quit Ctrl-Q"));
  EXPECT_THAT(file, testing::Contains(testing::HasSubstr(path + " (off)")))
      << "the form designed heads the recent files";
  Press(EventLoop::vkRight);
  // Paste is lit because it is the first item that can be chosen: all those above it are off.
  EXPECT_THAT(Menu().Lines(),
              ElementsAre("Undo Ctrl-Z (off)", "Redo Ctrl-Y (off)", "- (off)", "Cut Ctrl-X (off)",
                          "Copy Ctrl-C (off)", "> Paste Ctrl-V", "Duplicate Ctrl-D (off)",
                          "Delete Del (off)", "Select All Ctrl-A"))
      << "nothing to undo, and the form itself chosen";
  Press(EventLoop::vkRight);
  // No line carries "> " here, since a menu with every item off has nothing to light.
  EXPECT_THAT(Menu().Lines(),
              ElementsAre("Align Lefts l (off)", "Align Rights r (off)", "Align Tops t (off)",
                          "Align Bottoms b (off)", "Align Centres c (off)", "Align Middles m (off)",
                          "Spread Across h (off)", "Spread Down v (off)"))
      << "nothing chosen to line up";
  Press(EventLoop::vkRight);
  EXPECT_THAT(Menu().Lines(), ElementsAre("> Keys F1"));
  Press(EventLoop::vkRight);
  // After the fourth menu the arrow comes round to the first. The menus' places, 0 to 3, are the
  // numbers that Choose takes.
  EXPECT_EQ(Menu().Lines().front(), "> New...");
  // Keys that are not the menu's do nothing under it: no class placed.
  Type("x");
  EXPECT_FALSE(Session().Modified());
  Type("\x1b");
  EXPECT_FALSE(Menu().Open());
  EXPECT_FALSE(Menu().Dropped().Visible());
  EXPECT_EQ(Forms::Application().ActiveForm(), &Designer().Palette().Form());
}

TEST_F(DesignerMenu, EachItemRunsTheCommandOfItsKey) {
  const std::string first = Placed();
  ASSERT_EQ(first, "Horolan1");
  Choose(1, "Undo");
  EXPECT_EQ(Session().Form().FindComponent("Horolan1"), nullptr);
  Choose(1, "Redo");
  EXPECT_NE(Session().Form().FindComponent("Horolan1"), nullptr);
  // Choose fails on an item that is off, so this also shows that the redo left the component
  // chosen.
  Choose(1, "Copy");
  EXPECT_THAT(Designer().Clipboard(), HasSubstr("object Horolan1: THorolan"));
  Choose(0, "Save Ctrl-S");
  EXPECT_THAT(Read(path), HasSubstr("Horolan1"));
  EXPECT_FALSE(Session().Modified());
  Choose(1, "Delete");
  EXPECT_EQ(Session().Form().FindComponent("Horolan1"), nullptr);
  // The deletion is not saved, while the file written just before still holds Horolan1, so
  // reverting brings it back.
  Choose(0, "Revert");
  EXPECT_NE(Session().Form().FindComponent("Horolan1"), nullptr) << "the file's form again";
  Choose(0, "Save As...");
  EXPECT_THAT(Designer().StatusText(), StartsWith("save as: "));
  // Leaves the question for a file name; otherwise the next keys would be typed into the name.
  Type("\x1b");
  Choose(3, "Keys");
  EXPECT_TRUE(Designer().Keys().Showing());
  // Any key closes the list of keys, which would otherwise take the ones that follow.
  Type(" ");
  // Cut, Paste, Duplicate, Select All and a line-up, as their keys do.
  Session().Select(Session().Form().FindComponent("Horolan1"));
  // Cut is off while only the form is chosen, hence the choice made just before.
  Choose(1, "Cut");
  EXPECT_EQ(Session().Form().FindComponent("Horolan1"), nullptr);
  // The cut freed the name, so the pasted component keeps Horolan1; the duplicate then has to take
  // the next one, Horolan2.
  Choose(1, "Paste");
  EXPECT_NE(Session().Form().FindComponent("Horolan1"), nullptr);
  Choose(1, "Duplicate");
  ASSERT_NE(Session().Form().FindComponent("Horolan2"), nullptr);
  Choose(1, "Select All");
  EXPECT_EQ(Session().Selection().Count(), 2U);
  // A duplicate is placed a step below and to the right of its original, so the two tops differ
  // until this item runs.
  Choose(2, "Align Tops");
  const auto top = [&](const char* name) {
    return dynamic_cast<Controls::TControl&>(*Session().Form().FindComponent(name)).Top();
  };
  EXPECT_EQ(top("Horolan2"), top("Horolan1"));
  Placed();
  Choose(0, "Quit");
  EXPECT_FALSE(Forms::Application().Terminated()) << "unsaved changes: it asks first";
  EXPECT_THAT(Designer().StatusText(), HasSubstr("unsaved changes: Ctrl-Q again"));
}

TEST_F(DesignerMenu, AnItemsAccessKeyRunsItAndTheMouseReachesTheBar) {
  Placed();
  Press(EventLoop::vkF10);
  Type("e");  // the Edit menu
  Type("u");  // Undo
  EXPECT_FALSE(Menu().Open());
  EXPECT_EQ(Session().Form().FindComponent("Horolan1"), nullptr);
  // A click on Edit in the bar drops it; a click on Redo in the list runs it.
  Menus::TMenuBarView& bar = Menu().BarView();
  const Types::TPoint origin = bar.ClientOrigin();
  // Places in the bar count from its own corner, and the click goes to the palette's form, so the
  // bar's origin is added. Two pixels further in lies inside the item, not on its edge.
  Click(Designer().Palette().Form(), {origin.X + bar.ItemLeft(1) + 2, origin.Y + 2});
  ASSERT_TRUE(Menu().Open());
  // No "> " in front: the only step has been taken back, so Undo is off.
  EXPECT_THAT(Menu().Lines().front(), StartsWith("Undo"));
  const int line = Menu().Dropped().Height() / static_cast<int>(Menu().Lines().size());
  Click(Menu().Dropped(), {4, line + line / 2});
  EXPECT_FALSE(Menu().Open());
  EXPECT_NE(Session().Form().FindComponent("Horolan1"), nullptr);
}

TEST_F(DesignerMenu, AltWithALetterDropsTheMenuOfThatAccessKeyFromAnyWindow) {
  const std::string name = Placed();
  // Alt with a letter arrives as a key going down with the shift state, not as a typed character,
  // so it does not go through Type.
  const auto alt = [&](char letter) {
    screen->Events().KeyDown(static_cast<EventLoop::TKey>(letter), EventLoop::ssAlt);
    clock.Advance(0ms);
  };
  alt('E');
  ASSERT_TRUE(Menu().Open());
  // Undo is lit this time because the placing can be taken back.
  EXPECT_THAT(Menu().Lines().front(), StartsWith("> Undo"));
  // With a menu dropped, Alt with another menu's letter goes to that menu.
  alt('H');
  EXPECT_THAT(Menu().Lines(), ElementsAre("> Keys F1"));
  Type("\x1b");
  EXPECT_FALSE(Menu().Open());
  // From the form too; a letter that is no menu's opens none, and is not typed.
  Forms::Application().SetActiveForm(&Session().Form());
  alt('Q');
  EXPECT_FALSE(Menu().Open());
  EXPECT_NE(Session().Form().FindComponent(name), nullptr);
  alt('F');
  ASSERT_TRUE(Menu().Open());
  EXPECT_EQ(Menu().Lines().front(), "> New...");
  Type("\x1b");
  // Closing the menu gives the keys back to the window that had them, here the form and not the
  // palette.
  EXPECT_EQ(Forms::Application().ActiveForm(), &Session().Form());
}

TEST_F(DesignerMenu, ARightClickOnTheFormChoosesWhatIsUnderItAndOffersTheEditItems) {
  const std::string name = Placed();
  auto& control = dynamic_cast<Controls::TControl&>(*Session().Form().FindComponent(name));
  // Placing left the component chosen, so the form is chosen first; otherwise the right click
  // would have nothing to prove.
  Session().Select(&Session().Form());
  Click(Session().Form(), {control.Left() + 1, control.Top() + 1},
        EventLoop::TMouseButton::mbRight);
  EXPECT_EQ(&Session().Selected(), &control);
  ASSERT_TRUE(Menu().Open());
  EXPECT_THAT(Menu().Lines(), ElementsAre("> Undo Ctrl-Z", "Redo Ctrl-Y (off)", "- (off)",
                                          "Cut Ctrl-X", "Copy Ctrl-C", "Paste Ctrl-V",
                                          "Duplicate Ctrl-D", "Delete Del", "Select All Ctrl-A"));
  // The letter d runs Delete, not Duplicate, though both captions begin with it.
  Type("d");
  EXPECT_EQ(Session().Form().FindComponent(name), nullptr);
  EXPECT_FALSE(Menu().Dropped().Visible());
}

TEST_F(DesignerMenu, OpenGoesThroughFoldersAndOpensTheChosenForm) {
  fs::create_directories(scratch / "sub/deeper");
  Write(scratch / "sub/other.dfm", Read(HOROLAN_EXAMPLE_FORM));
  // The value is missing and so is the closing end, which makes the reader refuse the text.
  Write(scratch / "sub/broken.dfm", "object Form1: TForm\n  Left = \n");
  Choose(0, "Open...");
  // This reference holds through the refused form, which leaves the designer in place. Once a form
  // has been opened the window has to be asked for again.
  Designer::TOpenDialog& open = Designer().OpenWindow();
  ASSERT_TRUE(open.Showing());
  EXPECT_EQ(open.Directory(), scratch.Path.lexically_normal().string());
  // form.dfm is missing from the list because the form designed was never saved, and the list of
  // recent files is no form.
  EXPECT_THAT(open.Lines(), ElementsAre("> ../", "  sub/"));
  Press(EventLoop::vkDown);
  Type("\r");
  EXPECT_EQ(open.Directory(), (scratch.Path / "sub").string());
  EXPECT_THAT(open.Lines(), ElementsAre("> ../", "  deeper/", "  broken.dfm", "  other.dfm"));
  Type("\b");  // up again, and down
  EXPECT_EQ(open.Directory(), scratch.Path.lexically_normal().string());
  // The last row is the folder sub again, so Enter goes back down into it.
  Press(EventLoop::vkEnd);
  Type("\r");
  // A form that cannot be read is refused: the form designed stays.
  Press(EventLoop::vkDown);
  Press(EventLoop::vkDown);
  Type("\r");
  // The choice is acted on from the loop after the key has been handled, so time has to pass
  // before the result can be seen.
  clock.Advance(10ms);
  EXPECT_FALSE(open.Showing());
  EXPECT_EQ(Session().Path(), path);
  EXPECT_THAT(Designer().StatusText(), HasSubstr("broken.dfm"));
  // The good one takes the place of the form designed, once the loop comes round.
  Choose(0, "Open...");
  // The window starts again in the folder of the form designed, as the refused one changed
  // nothing: one row down is sub, and the last row in there is other.dfm.
  Press(EventLoop::vkDown);
  Type("\r");
  Press(EventLoop::vkEnd);
  Type("\r");
  clock.Advance(10ms);
  EXPECT_EQ(Session().Path(), scratch / "sub/other.dfm");
  EXPECT_NE(Session().Form().FindComponent("Horolan1"), nullptr);
  EXPECT_THAT(Designer().StatusText(), HasSubstr("opened"));
  // The form just opened heads the list and the one it replaced comes second.
  EXPECT_EQ(recent.Read().front(), scratch / "sub/other.dfm");
  EXPECT_EQ(recent.Read()[1], path);
  // Esc closes the window (the new designer's own); nothing opened.
  Choose(0, "Open...");
  ASSERT_TRUE(Designer().OpenWindow().Showing());
  Type("\x1b");
  EXPECT_FALSE(Designer().OpenWindow().Showing());
  EXPECT_EQ(Session().Path(), scratch / "sub/other.dfm");
}

TEST_F(DesignerMenu, OpeningAnotherFormAsksFirstWhileChangesAreUnsaved) {
  Write(scratch / "other.dfm", Read(HOROLAN_EXAMPLE_FORM));
  Placed();
  auto openOther = [&] {
    Choose(0, "Open...");
    // The last row is other.dfm, the only form in the folder, since the form designed has never
    // been written.
    Press(EventLoop::vkEnd);
    Type("\r");
    clock.Advance(10ms);
  };
  openOther();
  EXPECT_EQ(Session().Path(), path);
  EXPECT_THAT(Designer().StatusText(), HasSubstr("unsaved changes"));
  // Choosing the same form once more is the answer to the question: the changes are given up and
  // the form opens.
  openOther();
  EXPECT_EQ(Session().Path(), scratch / "other.dfm");
  EXPECT_FALSE(fs::exists(path + "~recover")) << "the user chose to leave the changes";
  // The recent files, the form designed first: the one before is a row that opens it.
  Choose(0, path);
  clock.Advance(10ms);
  EXPECT_EQ(Session().Path(), path);
}

TEST_F(DesignerMenu, NewDesignsANewFormUnderTheNameTypedButNeverOneThatIsThere) {
  Write(scratch / "there.dfm", "theirs\n");
  Choose(0, "New...");
  Type(scratch / "there.dfm" + "\r");
  clock.Advance(10ms);
  EXPECT_EQ(Session().Path(), path);
  EXPECT_THAT(Designer().StatusText(), HasSubstr("is there already"));
  Choose(0, "New...");
  Type(scratch / "fresh.dfm" + "\r");
  clock.Advance(10ms);
  EXPECT_EQ(Session().Path(), scratch / "fresh.dfm");
  EXPECT_NE(Session().Form().FindComponent("Horolan1"), nullptr) << "the form designer new makes";
  EXPECT_FALSE(fs::exists(scratch / "fresh.dfm")) << "written at its first save";
  // The refused name left the file under it as it was.
  EXPECT_EQ(Read(scratch / "there.dfm"), "theirs\n");
}

}  // namespace

namespace {

// A recent file that is no form now (a FIFO, a folder, a file far too large) is checked before
// anything of it is read: refused at once with why, and the form designed stays.
TEST_F(DesignerMenu, ARecentFileThatIsNoFormNowIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((scratch / "pipe.dfm").c_str(), 0600), 0);
  fs::create_directories(scratch / "folder.dfm");
  {
    std::ofstream huge(scratch / "huge.dfm", std::ios::binary);
    // Seeking past the limit and writing one byte makes the file too large without writing all
    // that lies before it. The block closes the stream, so the full size is on disk before the
    // designer looks.
    huge.seekp(static_cast<std::streamoff>(Streaming::MaxFormFileSize) + 1);
    huge << 'x';
  }
  for (const char* name : {"pipe.dfm", "folder.dfm", "huge.dfm"}) {
    // Adding the path puts it at the head of the list, which gives the File menu a row that Choose
    // can find by the file's name.
    ASSERT_TRUE(recent.Add(scratch / name));
    Choose(0, name);
    clock.Advance(10ms);
    EXPECT_EQ(Session().Path(), path) << name;
    EXPECT_THAT(Designer().StatusText(), HasSubstr(name));
  }
}

}  // namespace
