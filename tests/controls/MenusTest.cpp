/*
 * Checks how a menu item reads its caption and how a tracker leads the keys and clicks of an open
 * menu to the item they run. Keys and choices are handed straight to the tracker, with no screen
 * or event loop between. The fixture's click handlers note their captions in one list, and its
 * open and change callbacks only count, so a test opens a menu, sends its keys and compares the
 * notes with what should have run. A menu has to be open before a test asks which item is lit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/Menus.hpp"

namespace {

// `At` is the place of the access key's letter in the shown text, not in the caption; -1 goes with
// a zero `Key` where there is none.
struct TCaptionCase {
  const char* Caption;
  const char* Shown;
  char Key;
  int At;
};

TEST(MenuItem, TheAmpersandMarksTheAccessKeyAndADoubledOneShowsItself) {
  // In "Fish && &Chips" the doubled ampersand shows as one and the single one vanishes, which puts
  // the C at index 7 of "Fish & Chips". An ampersand with nothing after it marks no key and stays
  // in the text.
  const TCaptionCase cases[] = {
      {"&File", "File", 'f', 0},
      {"Save &As...", "Save As...", 'a', 5},
      {"Fish && &Chips", "Fish & Chips", 'c', 7},
      {"A&&B", "A&B", '\0', -1},
      {"Plain", "Plain", '\0', -1},
      {"Trailing&", "Trailing&", '\0', -1},
      {"&1 /tmp/a&&b.dfm", "1 /tmp/a&b.dfm", '1', 0},
  };
  for (const TCaptionCase& c : cases) {
    Menus::TMenuItem item(nullptr);
    item.SetCaption(c.Caption);
    EXPECT_EQ(std::string(item.ShownCaption().View()), c.Shown) << c.Caption;
    EXPECT_EQ(item.AccessKey(), c.Key) << c.Caption;
    EXPECT_EQ(item.AccessKeyAt(), c.At) << c.Caption;
  }
}

// A bar of two menus: File (Open, a line, a disabled Save, Quit) and Edit (Undo).
class MenuTracker : public testing::Test {
 protected:
  MenuTracker() {
    menu.SetOnOpen([this] { ++opened; });
    Menus::TMenuItem& file = menu.Items().Add("&File");
    Add(file, "&Open...");
    Add(file, "-");
    Add(file, "&Save", false);
    Add(file, "&Quit");
    Add(menu.Items().Add("&Edit"), "&Undo");
    tracker.SetOnChange([this] { ++changes; });
  }
  void Add(Menus::TMenuItem& into, const char* caption, bool enabled = true) {
    Menus::TMenuItem& item = into.Add(caption, "Ctrl-X");
    item.SetEnabled(enabled);
    // The handler keeps the pointer, not a copy of the text, so a caption given here must outlive
    // the menu, as a literal does.
    item.SetOnClick([this, caption](System::TObject*) { ran.emplace_back(caption); });
  }
  std::string LitCaption() const {
    return std::string(tracker.DroppedItems().Items(tracker.Lit()).Caption().View());
  }

  Menus::TMainMenu menu{nullptr};
  // Built on `menu`, which therefore has to be declared above it.
  Menus::TMenuTracker tracker{menu};
  std::vector<std::string> ran;
  int opened = 0;
  int changes = 0;
};

TEST_F(MenuTracker, TheArrowsGoOnlyToItemsThatCanBeChosenAndWrap) {
  tracker.OpenAt(0);
  EXPECT_EQ(opened, 1);
  ASSERT_TRUE(tracker.Open());
  EXPECT_EQ(LitCaption(), "&Open...");
  tracker.KeyDown(EventLoop::vkDown);  // over the line and the disabled Save
  EXPECT_EQ(LitCaption(), "&Quit");
  tracker.KeyDown(EventLoop::vkDown);
  EXPECT_EQ(LitCaption(), "&Open...");
  tracker.KeyDown(EventLoop::vkUp);
  EXPECT_EQ(LitCaption(), "&Quit");
  tracker.KeyDown(EventLoop::vkHome);
  EXPECT_EQ(LitCaption(), "&Open...");
  tracker.KeyDown(EventLoop::vkRight);
  EXPECT_EQ(tracker.Dropped(), 1);
  EXPECT_EQ(LitCaption(), "&Undo");
  tracker.KeyDown(EventLoop::vkRight);  // round to the first menu
  EXPECT_EQ(tracker.Dropped(), 0);
  EXPECT_EQ(opened, 1) << "going along the bar is one opening";
  EXPECT_GT(changes, 0);
  EXPECT_TRUE(ran.empty());
}

TEST_F(MenuTracker, EnterAnAccessKeyOrAClickRunTheItemAfterTheMenuCloses) {
  struct TChoice {
    const char* Name;
    std::function<void(Menus::TMenuTracker&)> Do;
    std::vector<std::string> Ran;
  };
  // Choose takes a row's index with the line and the disabled item counted: 0 is Open, 1 the line,
  // 2 Save, 3 Quit, and 9 is past the end.
  const TChoice choices[] = {
      {"Enter", [](Menus::TMenuTracker& t) { t.KeyPress('\r'); }, {"&Open..."}},
      {"access key", [](Menus::TMenuTracker& t) { t.KeyPress('Q'); }, {"&Quit"}},
      {"a disabled item's key", [](Menus::TMenuTracker& t) { t.KeyPress('s'); }, {}},
      {"a click on the line", [](Menus::TMenuTracker& t) { t.Choose(1); }, {}},
      {"a click on Quit", [](Menus::TMenuTracker& t) { t.Choose(3); }, {"&Quit"}},
      {"a click past the end", [](Menus::TMenuTracker& t) { t.Choose(9); }, {}},
      {"Esc", [](Menus::TMenuTracker& t) { t.KeyPress('\x1b'); }, {}},
  };
  for (const TChoice& choice : choices) {
    ran.clear();
    tracker.OpenAt(0);
    // Starts as true, so that a Quit handler that never ran fails the check below.
    bool openWhenRun = true;
    // Refers to this round's `openWhenRun`, so it has to be set anew in each round.
    tracker.DroppedItems().Items(3).SetOnClick([&](System::TObject*) {
      openWhenRun = tracker.Open();
      ran.emplace_back("&Quit");
    });
    choice.Do(tracker);
    EXPECT_EQ(ran, choice.Ran) << choice.Name;
    if (!choice.Ran.empty() && choice.Ran.front() == "&Quit") {
      EXPECT_FALSE(openWhenRun) << choice.Name;
    }
    if (std::string(choice.Name) == "Esc") {
      EXPECT_FALSE(tracker.Open());
    }
    tracker.Close();
  }
}

TEST_F(MenuTracker, AnotherMenusAccessKeyDropsIt) {
  tracker.OpenAt(0);
  // No item of File has e as its access key, so the letter goes on to the bar.
  tracker.KeyPress('e');
  EXPECT_EQ(tracker.Dropped(), 1);
  EXPECT_TRUE(ran.empty());
}

TEST(MenuItem, EachItemHasACommandNumberOfItsOwnThatFindsIt) {
  Menus::TMainMenu menu(nullptr);
  Menus::TMenuItem& file = menu.Items().Add("&File");
  Menus::TMenuItem& open = file.Add("&Open");
  Menus::TMenuItem& quit = file.Add("&Quit");
  EXPECT_NE(open.Command(), quit.Command());
  EXPECT_EQ(menu.Items().FindCommand(quit.Command()), &quit);
  EXPECT_EQ(menu.Items().FindCommand(0), nullptr);
  EXPECT_EQ(quit.ParentItem(), &file);
}

}  // namespace
