#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "ClassSource.hpp"
#include "FormStore.hpp"
#include "LoadedPackage.hpp"
#include "Pipe.hpp"
#include "designer/ControlKeys.hpp"
#include "designer/FormDesigner.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Buttons.hpp"
#include "vcl/ExtCtrls.hpp"
#include "vcl/Grids.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/Tabs.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

using namespace Designer::ControlKeys;

SysUtils::TDateTime At(int hour, int minute) {
  return SysUtils::EncodeDate(2027, 3, 5) + SysUtils::EncodeTime(static_cast<std::uint16_t>(hour),
                                                                 static_cast<std::uint16_t>(minute),
                                                                 0, 0);
}

template <class T>
T* Find(const Controls::TWinControl& parent) {
  T* found = nullptr;
  parent.ForEachControl([&](Controls::TControl& c) {
    if (found == nullptr)
      found = dynamic_cast<T*>(&c);
  });
  return found;
}

// An empty form to place components on, so that what a test places is all the form holds.
std::unique_ptr<Forms::TForm> EmptyForm() {
  auto form = std::make_unique<Forms::TForm>(nullptr);
  form->SetName("Form1");
  form->SetCaption("Form1");
  form->SetBounds(0, 0, 320, 160);
  return form;
}

// The designer on the headless screen with the package the build made, editing an empty form
// that a save writes to a file of the test's own. Everything goes in as the screen's input events,
// on the manual clock.
class DesignerEdit : public testing::Test {
 protected:
  DesignerEdit() {
    screen = &Testing::UseHeadlessScreen();
    std::remove(path.c_str());
    session = std::make_unique<Designer::TDesignSession>(EmptyForm(), path);
    designer = std::make_unique<Designer::TFormDesigner>(*session);
    designer->Show();
    clock.Advance(0ms);
  }
  ~DesignerEdit() override {
    const std::string recovery = session->RecoveryPath();
    designer.reset();
    session.reset();
    std::remove(path.c_str());
    std::remove(recovery.c_str());
    // What a command's edit loaded (the default packages) goes too: each test meets the palette
    // of the packages it loads itself.
    Designer::UnloadPackages();
    Testing::UseHeadlessScreen();
  }

  Forms::TForm& Palette() { return designer->Palette().Form(); }
  Forms::TForm& Designed() { return session->Form(); }
  Forms::TForm& Inspector() { return designer->Inspector().Form(); }
  Grids::TStringGrid& Grid() { return *Find<Grids::TStringGrid>(Inspector()); }

  void Type(std::string_view keys) {
    for (char key : keys) screen->Events().KeyPressed(key);
    clock.Advance(0ms);
  }
  void Press(EventLoop::TKey key, EventLoop::TShiftState shift = 0) {
    screen->Events().KeyDown(key, shift);
    clock.Advance(0ms);
  }
  // Text pasted into the terminal, as its backend hands it on.
  void Paste(std::string text, bool whole = true) {
    screen->Events().TextPasted(std::move(text), whole);
    clock.Advance(0ms);
  }
  void Mouse(Forms::TForm& form, EventLoop::TMouseAction action, Types::TPoint at,
             EventLoop::TShiftState shift = 0) {
    screen->Events().Mouse(form, {action, EventLoop::TMouseButton::mbLeft, shift, at.X, at.Y});
    clock.Advance(0ms);
  }
  void Click(Forms::TForm& form, Types::TPoint at) {
    Mouse(form, EventLoop::TMouseAction::Down, at);
    Mouse(form, EventLoop::TMouseAction::Up, at);
  }
  // The middle of a control, in its form's pixels.
  static Types::TPoint Middle(const Controls::TControl& control) {
    const Types::TPoint origin = control.ClientOrigin();
    return {origin.X + control.Width() / 2, origin.Y + control.Height() / 2};
  }
  // Goes to the inspector's first row of `name` (as its name cell shows it) with the keys.
  void GoToRow(std::string_view name) {
    Grids::TStringGrid& grid = Grid();
    int row = -1;
    for (int r = 0; r < grid.RowCount(); ++r) {
      std::string_view cell = grid.Cell(0, r).View();
      cell.remove_prefix(std::min(cell.find_first_not_of(" +-"), cell.size()));
      if (cell == name && row < 0)
        row = r;
    }
    ASSERT_GE(row, 0) << "no row " << name;
    Press(EventLoop::vkHome);
    for (int i = 0; i < row; ++i) Press(EventLoop::vkDown);
    ASSERT_EQ(grid.Row(), row);
  }
  std::string Value() { return std::string(Grid().Cell(1, Grid().Row()).View()); }
  Controls::TControl& Component(std::string_view name) {
    return dynamic_cast<Controls::TControl&>(*Designed().FindComponent(name));
  }
  std::string SavedFile() {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  // Saves the form as it is, then has the command line's edit (the other writer) change it.
  void SaveThenOnDisk(const std::function<void(Forms::TForm&)>& change) {
    Type(std::string(1, CtrlS));
    ASSERT_THAT(designer->StatusText(), StartsWith("saved"));
    Designer::EditForm(path, change);
  }
  static void MoveOnDisk(Forms::TForm& form, std::string_view name, int left) {
    dynamic_cast<Controls::TControl&>(*form.FindComponent(name)).SetLeft(left);
  }
  // Reads the file as a form, to ask it what it holds.
  int LeftOnDisk(std::string_view name) {
    auto form = Designer::ReadForm(SavedFile(), path);
    return dynamic_cast<Controls::TControl&>(*form->FindComponent(name)).Left();
  }
  bool RecoveryThere() { return std::ifstream(session->RecoveryPath()).good(); }
  // The designer and its session closed and opened again on the file, as a new run would.
  void Reopen() {
    designer.reset();
    session = Designer::OpenDesignSession(path);
    designer = std::make_unique<Designer::TFormDesigner>(*session);
    designer->Show();
    clock.Advance(0ms);
  }

  // The designer moved onto a terminal that reads `input` and writes `output`, laid out there.
  Backends::TTerminalBackend& UseTerminal(TPipe& input, TPipe& output) {
    setenv("TERM", "xterm", 1);
    auto backend = std::make_unique<Backends::TTerminalBackend>(input.ReadEnd, output.WriteEnd);
    Backends::TTerminalBackend& terminal = *backend;
    Forms::Application().SetBackend(std::move(backend));
    screen = nullptr;  // gone with the headless backend
    designer->Layout();
    clock.Advance(0ms);
    return terminal;
  }

  Testing::TManualClock clock{At(14, 7)};
  Designer::TLoadedPackage package{HOROLAN_PACKAGE};
  const std::string path =
      testing::TempDir() + "designer-edit-" + std::to_string(getpid()) + ".dfm";
  Backends::THeadlessBackend* screen = nullptr;
  std::unique_ptr<Designer::TDesignSession> session;
  std::unique_ptr<Designer::TFormDesigner> designer;
};

// The inspector sets only the cells whose text changed: a refresh that changes no value asks
// its grid for no drawing, and a move changes the one row of the place.
TEST_F(DesignerEdit, TheInspectorDrawsAgainOnlyForAValueThatChanged) {
  Type("\r");  // Horolan1 placed and chosen
  ASSERT_FALSE(Grid().PaintPending());
  designer->Inspector().Refresh();
  EXPECT_FALSE(Grid().PaintPending());
  std::vector<std::string> before;
  for (int row = 0; row < Grid().RowCount(); ++row) before.emplace_back(Grid().Cell(1, row).View());
  for (int i = 0; i < 4 && Forms::Application().ActiveForm() != &Designed(); ++i)
    Press(EventLoop::vkTab);
  ASSERT_EQ(Forms::Application().ActiveForm(), &Designed());
  Press(EventLoop::vkRight);
  int changed = 0;
  for (int row = 0; row < Grid().RowCount(); ++row) {
    if (Grid().Cell(1, row).View() != before[static_cast<std::size_t>(row)]) {
      ++changed;
      EXPECT_EQ(Grid().Cell(0, row).View(), "Left");
    }
  }
  EXPECT_EQ(changed, 1);
}

// A refresh makes again only the values that changed; after any change every row still shows
// what an inspector opened fresh on the form shows: its name, its value and whether it stands
// out. The changes each touch other rows than the one they set (a caption sizes its label, a
// paste chooses another component, an undo puts several back).
TEST_F(DesignerEdit, AfterAnyChangeTheInspectorShowsWhatAFreshOneShows) {
  const Designer::TLoadedPackage standard{HOROLAN_STANDARD_PACKAGE};
  Type("\r");  // Horolan1 placed and chosen
  const auto same = [&](const std::string& after) {
    SCOPED_TRACE("after " + after);
    Designer::TInspectorWindow fresh(*session, [](std::string) {});
    fresh.Refresh();
    Grids::TStringGrid& expected = *Find<Grids::TStringGrid>(fresh.Form());
    ASSERT_EQ(Grid().RowCount(), expected.RowCount());
    for (int row = 0; row < expected.RowCount(); ++row) {
      EXPECT_EQ(Grid().Cell(0, row).View(), expected.Cell(0, row).View());
      EXPECT_EQ(Grid().Cell(1, row).View(), expected.Cell(1, row).View())
          << expected.Cell(0, row).View();
      EXPECT_EQ(Grid().RowStyle(row), expected.RowStyle(row)) << expected.Cell(0, row).View();
    }
  };
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"a move", [&] { session->MoveSelection(8, 0); }},
      {"what the clock shows set", [&] { session->SetPropertyOfSelection("ShowDate", "False"); }},
      {"the font's colour set", [&] { session->SetPropertyOfSelection("Font.Color", "clRed"); }},
      {"a label placed",
       [&] {
         session->Add(StdCtrls::TLabel::ClassInfo, Types::TPoint{8, 80});
       }},
      {"its caption set, which sizes it",
       [&] { session->SetPropertyOfSelection("Caption", "'a longer caption'"); }},
      {"an undo", [&] { Type(std::string(1, CtrlZ)); }},
      {"a redo", [&] { Type(std::string(1, CtrlY)); }},
      {"a copy pasted", [&] { Type(std::string(1, CtrlC) + CtrlV); }},
      {"the clock chosen again", [&] { session->Select(&Component("Horolan1")); }},
      {"all chosen", [&] { session->ChooseAll(); }},
      {"one chosen again", [&] { session->Select(&Component("Horolan1")); }},
      {"every step undone",
       [&] {
         while (session->CanUndo()) Type(std::string(1, CtrlZ));
       }},
  };
  for (const auto& [what, change] : changes) {
    change();
    clock.Advance(0ms);
    same(what);
  }
}

// On a terminal each key that moves the chosen control, however many controls it repaints (the
// control, the form where it stood, the inspector's rows, the status line), is one
// composition of the cells they changed and one write.
TEST_F(DesignerEdit, AKeyOnTheTerminalIsOneCompositionAndOneWrite) {
  Type("\r");  // Horolan1 placed and chosen
  TPipe input;
  TPipe output;
  Backends::TTerminalBackend& terminal = UseTerminal(input, output);
  // The keys come as the terminal sends them: Shift-Tab three times, to the designed form.
  auto send = [&](std::string_view keys) {
    input.Write(keys);
    terminal.Wait(std::nullopt);
    clock.Advance(0ms);
  };
  send("\x1b[Z\x1b[Z\x1b[Z");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Designed());
  Controls::TControl& placed = Component("Horolan1");
  const int left = placed.Left();
  output.Drain();
  const Backends::TTerminalBackend::TFrameCounts before = terminal.FrameCounts();
  for (int i = 0; i < 10; ++i) {
    send("\x1b[C");
    output.Drain();
  }
  const Backends::TTerminalBackend::TFrameCounts after = terminal.FrameCounts();
  EXPECT_GT(placed.Left(), left);
  EXPECT_EQ(after.Compositions - before.Compositions, 10);
  EXPECT_EQ(after.Writes - before.Writes, 10);
  // A frame lays again only the windows its changes' bounds touch: the designed form and the
  // inspector, whose Left changes, and the object list that stands between them above the
  // inspector; never the palette.
  EXPECT_EQ(after.FrameCompositions - before.FrameCompositions, 30);
}

// An editor or a list opened over the inspector's rows stands in a frame of its own, on its own
// ground: between its border's edges only what it holds shows, never the rows beneath.
TEST_F(DesignerEdit, TheInspectorsListsAndEditorStandInAFrameOverTheRows) {
  Type("\r");  // Horolan1 placed and chosen
  TPipe input;
  TPipe output;
  Backends::TTerminalBackend& terminal = UseTerminal(input, output);
  auto send = [&](std::string_view keys) {
    input.Write(keys);
    terminal.Wait(std::nullopt);
    clock.Advance(0ms);
    output.Drain();
  };
  send("\t\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Inspector());
  const auto cells = [&](int column, int row, int count) {
    std::u32string text;
    for (int i = 0; i < count; ++i) text += terminal.CellAt(column + i, row).Glyph;
    return text;
  };
  const auto trimmed = [](std::u32string text) {
    text.erase(0, std::min(text.find_first_not_of(U' '), text.size()));
    text.erase(text.find_last_not_of(U' ') + 1);
    return text;
  };
  struct TCase {
    const char* Row;
    bool List;  // a list of choices, else the line editor
  };
  for (const TCase c : {TCase{"Cursor", true}, TCase{"Left", false}, TCase{"TimeSep", false}}) {
    SCOPED_TRACE(c.Row);
    int index = 0;
    while (index < Grid().RowCount() && Grid().Cell(0, index) != c.Row) ++index;
    ASSERT_LT(index, Grid().RowCount());
    send("\x1b[H" + [&] {
      std::string downs;
      for (int i = 0; i < index; ++i) downs += "\x1b[B";
      return downs;
    }() + "\r");
    ASSERT_TRUE(designer->Inspector().Editing());
    const auto* frame = Find<Designer::TEditorFrame>(Inspector());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->Showing());
    const int width = frame->Width() / Backends::CellWidthPx;
    const int height = frame->Height() / Backends::CellHeightPx;
    ASSERT_GE(width, 3);
    ASSERT_GE(height, 3);
    // The frame's top edge, found on the screen by its shape.
    const std::u32string edge =
        U"+" + std::u32string(static_cast<std::size_t>(width - 2), U'-') + U"+";
    int top = -1;
    int left = -1;
    for (int row = 0; row + height <= terminal.Rows() && top < 0; ++row) {
      for (int column = 0; column + width <= terminal.Columns(); ++column) {
        if (cells(column, row, width) == edge && cells(column, row + height - 1, width) == edge) {
          top = row;
          left = column;
          break;
        }
      }
    }
    ASSERT_GE(top, 0) << "no frame of " << width << " x " << height << " on the screen:\n"
                      << [&] {
                           std::string shown;
                           for (int row = 0; row < terminal.Rows(); ++row)
                             shown += terminal.RowText(row) + "\n";
                           return shown;
                         }();
    std::vector<std::u32string> inside;
    for (int row = top + 1; row < top + height - 1; ++row) {
      EXPECT_EQ(terminal.CellAt(left, row).Glyph, U'|');
      EXPECT_EQ(terminal.CellAt(left + width - 1, row).Glyph, U'|');
      inside.push_back(trimmed(cells(left + 1, row, width - 2)));
    }
    // Only what the list or the editor holds, each of its lines whole.
    std::vector<std::u32string> held;
    const auto wide = [](std::string_view text) {
      return std::u32string(text.begin(), text.end());
    };
    if (c.List) {
      const auto* list = dynamic_cast<Grids::TStringGrid*>(Inspector().ActiveControl());
      ASSERT_NE(list, nullptr);
      for (int r = list->TopRow(); r < list->TopRow() + static_cast<int>(inside.size()); ++r)
        held.push_back(wide(list->Cell(0, r).View()));
    } else {
      const auto* editor = dynamic_cast<StdCtrls::TEdit*>(Inspector().ActiveControl());
      ASSERT_NE(editor, nullptr);
      held.push_back(wide(editor->Text().View()));
    }
    EXPECT_EQ(inside, held);
    send("\x1b");
    EXPECT_FALSE(frame->Showing()) << "the frame goes with the editor";
  }
}

// A status message longer than its line is not cut at the frame: it shows a line at a time, each
// part marked with its place, the next part after a step, round again after the last.
TEST_F(DesignerEdit, AStatusLongerThanItsLineIsShownInParts) {
  const auto words = [](std::string_view text) {
    std::vector<std::string> found;
    std::string word;
    for (char c : std::string(text) + " ") {
      if (c != ' ') {
        word += c;
      } else if (!word.empty()) {
        found.push_back(std::move(word));
        word.clear();
      }
    }
    return found;
  };
  std::string name;
  for (int i = 0; i < 30; ++i) name += "part" + std::to_string(i) + " ";
  Type(std::string(1, CtrlW) + name);
  const std::string full = "  " + designer->StatusText();
  ASSERT_GT(full.size(), 160U);
  const int columns = Palette().Width() / Designer::TDesignMetrics::Of(Forms::Screen()).Char.cx;
  Designer::TPaletteWindow& palette = designer->Palette();
  std::vector<std::string> shown;
  for (int step = 0; step < 8; ++step) {
    const std::string part = palette.StatusShown();
    EXPECT_LE(part.size(), static_cast<std::size_t>(columns)) << part;
    shown.push_back(part);
    clock.Advance(std::chrono::milliseconds(Designer::TPaletteWindow::StatusStepMs));
  }
  const std::size_t count = [&] {
    const std::string& first = shown.front();
    return static_cast<std::size_t>(std::stoi(first.substr(first.rfind('/') + 1)));
  }();
  ASSERT_GE(count, 3U);
  ASSERT_LT(count, shown.size());
  std::vector<std::string> read;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string mark = " (" + std::to_string(i + 1) + "/" + std::to_string(count) + ")";
    ASSERT_TRUE(shown[i].ends_with(mark)) << shown[i];
    for (std::string& word : words(shown[i].substr(0, shown[i].size() - mark.size())))
      read.push_back(std::move(word));
  }
  EXPECT_EQ(read, words(full)) << "every word of the message, in order";
  EXPECT_EQ(shown[count], shown[0]) << "round again after the last";
  // A message that fits is shown whole and stays.
  Type("\x1b");
  EXPECT_EQ(palette.StatusShown(), "  not saved as another file");
  clock.Advance(std::chrono::milliseconds(3 * Designer::TPaletteWindow::StatusStepMs));
  EXPECT_EQ(palette.StatusShown(), "  not saved as another file");
}

// The line editor's text: the typed characters go in at its caret.
std::string Erase(int count) {
  return std::string(static_cast<std::size_t>(count), '\x7f');
}

TEST_F(DesignerEdit, StartsOnThePaletteWithTheFirstClassChosenAndItsPicture) {
  EXPECT_EQ(Forms::Application().ActiveForm(), &Palette());
  ASSERT_NE(designer->Palette().Chosen(), nullptr);
  EXPECT_EQ(designer->Palette().Chosen()->ClassName, "THorolan");
  // The button draws the library's own picture, in its own colours, with the class's name.
  const auto* button = Find<Buttons::TSpeedButton>(Palette());
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->Down());
  const auto ops = screen->LastPaint(*button);
  const auto picture = std::find_if(ops.begin(), ops.end(), [](const auto& op) {
    return op.Kind == Backends::THeadlessBackend::TDrawOp::TKind::Picture;
  });
  ASSERT_NE(picture, ops.end());
  EXPECT_EQ(picture->PictureSize, (Types::TSize{24, 24}));
  // White ground, a black dial and a red hand, as the resource holds them.
  const auto has = [&](auto test) {
    return std::any_of(picture->Pixels.begin(), picture->Pixels.end(), test);
  };
  EXPECT_TRUE(has([](std::uint32_t p) { return p == 0xFFFFFF; }));
  EXPECT_TRUE(has([](std::uint32_t p) { return p == 0x000000; }));
  EXPECT_TRUE(has([](std::uint32_t p) { return (p >> 16) >= 0xC0 && (p & 0xFFFF) < 0x4040; }));
  EXPECT_EQ(screen->LastText(*button), "THorolan");
}

// From nothing to a saved form: two labels placed, one by Enter and one by a click, each kind of
// property edited in the inspector, moved by a key and by a drag, saved; then a removal, undone
// back to the empty form, and done again.
TEST_F(DesignerEdit, PlacesEditsMovesSavesAndUndoesBackToTheStart) {
  designer->SetGridSize(1);  // its places and moves are by the pixel
  const std::string empty = Streaming::WriteComponentText(Designed());
  Type("\r");
  ASSERT_NE(Designed().FindComponent("Horolan1"), nullptr);
  Click(Palette(), Middle(*Find<Buttons::TSpeedButton>(Palette())));
  EXPECT_TRUE(designer->Palette().Armed());
  Click(Designed(), {100, 60});
  Controls::TControl& second = Component("Horolan2");
  EXPECT_EQ(second.BoundsRect().Left, 100);
  EXPECT_EQ(second.BoundsRect().Top, 60);
  EXPECT_FALSE(designer->Palette().Armed());
  EXPECT_EQ(&session->Selected(), &second);
  EXPECT_EQ(screen->LastText(*Find<StdCtrls::TCustomLabel>(Inspector())), "Horolan2: THorolan");
  EXPECT_THAT(designer->StatusText(), HasSubstr("Horolan2 placed"));

  Type("\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Inspector());
  // A Boolean turns over, and stands out once it is no longer its default.
  GoToRow("ShowDate");
  EXPECT_EQ(Grid().RowStyle(Grid().Row()), Graphics::TFontStyles{});
  Type("\r");
  EXPECT_EQ(Value(), "False");
  EXPECT_EQ(Grid().RowStyle(Grid().Row()), Graphics::TFontStyles{Graphics::TFontStyle::fsBold});
  // A text in the line editor, which starts with the value.
  GoToRow("TimeSep");
  Type("\r");
  EXPECT_EQ(Find<StdCtrls::TEdit>(Inspector())->Text(), ":");
  Type(Erase(1) + ".\r");
  EXPECT_EQ(Value(), ".");
  // An integer, the editor started by the first digit typed.
  GoToRow("Left");
  Type("40\r");
  EXPECT_EQ(second.Left(), 40);
  // A bad value says why and keeps the old one; Esc leaves the editor.
  GoToRow("Top");
  Type("\rx\r");
  EXPECT_THAT(designer->StatusText(), HasSubstr("x"));
  EXPECT_TRUE(designer->Inspector().Editing());
  EXPECT_EQ(second.Top(), 60);
  Type("\x1b");
  EXPECT_FALSE(designer->Inspector().Editing());
  // A cursor is picked from the list of cursors.
  GoToRow("Cursor");
  Type("\r");
  Press(EventLoop::vkDown);
  Type("\r");
  EXPECT_EQ(second.Cursor(), Controls::crArrow);
  // The font opens into its parts; its colour is picked from the colours.
  GoToRow("Font");
  Type("\r");
  GoToRow("Color");
  Type("\r");
  auto* list = dynamic_cast<Grids::TStringGrid*>(Inspector().ActiveControl());
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list, &Grid());
  int red = 0;
  while (red < list->RowCount() && list->Cell(0, red) != "clRed") ++red;
  Press(EventLoop::vkHome);
  for (int i = 0; i < red; ++i) Press(EventLoop::vkDown);
  Type("\r");
  EXPECT_EQ(second.Font()->Color(), Graphics::clRed);
  GoToRow("Style");
  Type("[fsBold]\r");
  EXPECT_TRUE(second.Font()->Style().Contains(Graphics::TFontStyle::fsBold));
  // A name must stay a free identifier; the status line gives the component's own words why.
  GoToRow("Name");
  Type("\r" + Erase(8) + "Horolan1\r");
  EXPECT_EQ(designer->StatusText(), "cannot set Name: A component named Horolan1 already exists");
  Type(Erase(8) + "Form1\r");
  EXPECT_EQ(designer->StatusText(),
            "cannot set Name: Form1 is already the name of the TForm that holds it");
  Type(Erase(5) + "2x\r");
  EXPECT_EQ(designer->StatusText(), "cannot set Name: '2x' is not a valid component name");
  Type(Erase(5) + "Clock\r");
  EXPECT_EQ(second.Name(), "Clock");

  // On the form: a key moves the chosen control a step of the screen, a drag moves it along.
  Press(EventLoop::vkTab, EventLoop::ssShift);
  ASSERT_EQ(Forms::Application().ActiveForm(), &Designed());
  Press(EventLoop::vkRight);
  EXPECT_EQ(second.Left(), 41);
  const Types::TPoint grip = Middle(second);
  Mouse(Designed(), EventLoop::TMouseAction::Down, grip);
  Mouse(Designed(), EventLoop::TMouseAction::Move, {grip.X + 10, grip.Y + 10});
  Mouse(Designed(), EventLoop::TMouseAction::Move, {grip.X + 20, grip.Y + 30});
  Mouse(Designed(), EventLoop::TMouseAction::Up, {grip.X + 20, grip.Y + 30});
  EXPECT_EQ(second.Left(), 61);
  EXPECT_EQ(second.Top(), 90);

  // The chosen control is marked by a band around it, under it.
  const auto controls = Designed().Controls();
  const auto mark = std::find_if(controls.begin(), controls.end(),
                                 [](const Controls::TControl* c) { return c->Owner() == nullptr; });
  ASSERT_NE(mark, controls.end());
  EXPECT_EQ(mark, controls.begin());
  const Types::TRect band = (*mark)->BoundsRect();
  EXPECT_LT(band.Left, 61);
  EXPECT_GT(band.Right, second.BoundsRect().Right);
  const auto fills = screen->LastPaint(**mark);
  EXPECT_TRUE(std::any_of(fills.begin(), fills.end(),
                          [](const auto& op) { return op.Color == Graphics::clHighlight; }));

  // The labels tick while they are designed.
  EXPECT_EQ(screen->LastText(second), "02.07 pm");
  clock.Advance(60s);
  EXPECT_EQ(screen->LastText(second), "02.08 pm");

  EXPECT_THAT(designer->StatusText(), testing::Not(StartsWith("saved")));
  Type(std::string(1, CtrlS));
  EXPECT_THAT(designer->StatusText(), StartsWith("saved "));
  const std::string saved = SavedFile();
  EXPECT_EQ(saved, R"(object Form1: TForm
  Left = 0
  Top = 0
  Width = 320
  Height = 160
  Caption = 'Form1'
  object Horolan1: THorolan
    Left = 8
    Top = 8
    Width = 138
    Height = 13
    TimeSep = ':'
  end
  object Clock: THorolan
    Left = 61
    Top = 90
    Width = 48
    Height = 13
    Cursor = crArrow
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ShowDate = False
    TimeSep = '.'
  end
end
)");

  // A removal; then every step undone, back to the empty form, and all done again.
  Click(Designed(), Middle(Component("Horolan1")));
  Press(EventLoop::vkDelete);
  EXPECT_EQ(Designed().FindComponent("Horolan1"), nullptr);
  int undone = 0;
  for (; session->CanUndo() && undone < 100; ++undone) Type(std::string(1, CtrlZ));
  EXPECT_EQ(undone, 12);  // two placings, seven properties, two moves, one removal
  EXPECT_EQ(Streaming::WriteComponentText(Designed()), empty);
  Type(std::string(1, CtrlZ));
  EXPECT_EQ(designer->StatusText(), "nothing to undo");
  while (session->CanRedo()) Type(std::string(1, CtrlY));
  std::string withoutFirst = saved;
  const std::size_t first = withoutFirst.find("  object Horolan1");
  withoutFirst.erase(first, withoutFirst.find("  object Clock") - first);
  EXPECT_EQ(Streaming::WriteComponentText(Designed()), withoutFirst);
  EXPECT_TRUE(session->Modified());
}

// Ctrl-Q and closing a window leave at once while nothing is unsaved; otherwise they ask first,
// and only the next Ctrl-Q or close, with no other key between, ends it without saving.
// The Standard page's panel holds what is placed onto it: a click on it with a class chosen
// puts the new component inside, at the click less the panel's corner; the form file nests it;
// a move of the panel takes the children along, a child moves within it, and deleting the panel
// deletes what it holds, which one undo brings back whole.
TEST_F(DesignerEdit, APanelHoldsWhatIsPlacedOnItMovesItAndGoesWithIt) {
  const Designer::TLoadedPackage standard{HOROLAN_STANDARD_PACKAGE};
  designer.reset();
  designer = std::make_unique<Designer::TFormDesigner>(*session);
  designer->Show();
  clock.Advance(0ms);
  const auto& tabs = Find<Tabs::TTabSet>(Palette())->Tabs();
  ASSERT_EQ(tabs.size(), 2U);
  EXPECT_EQ(tabs[0], "Utilities");
  EXPECT_EQ(tabs[1], "Standard");

  // The page Standard, its panel's button, and a click on the form: Panel1 at (40, 24).
  auto paletteButton = [&](std::string_view caption) {
    Buttons::TSpeedButton* found = nullptr;
    Palette().ForEachControl([&](Controls::TControl& c) {
      if (auto* button = dynamic_cast<Buttons::TSpeedButton*>(&c);
          button != nullptr && button->Caption() == caption && button->Showing())
        found = button;
    });
    return found;
  };
  Press(EventLoop::vkPageDown);  // the palette has the keys
  ASSERT_NE(paletteButton("TPanel"), nullptr);
  Click(Palette(), Middle(*paletteButton("TPanel")));
  Click(Designed(), {40, 24});
  auto& panel = dynamic_cast<ExtCtrls::TPanel&>(Component("Panel1"));
  panel.SetBounds(40, 24, 200, 100);
  // Two clocks clicked onto the panel stand on it, counted from its corner.
  designer->Palette().StepPage(-1);
  ASSERT_NE(paletteButton("THorolan"), nullptr);
  for (const Types::TPoint at : {Types::TPoint{56, 40}, Types::TPoint{56, 72}}) {
    Click(Palette(), Middle(*paletteButton("THorolan")));
    Click(Designed(), at);
  }
  // What the panel owns (the mark around the chosen control stands on it too, owned by none).
  ASSERT_EQ(panel.ComponentCount(), 2);
  auto* first = dynamic_cast<Controls::TControl*>(panel.Components()[0]);
  auto* second = dynamic_cast<Controls::TControl*>(panel.Components()[1]);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Name(), "Horolan1");
  EXPECT_EQ(first->Parent(), &panel);
  EXPECT_EQ((Types::TPoint{first->Left(), first->Top()}), (Types::TPoint{16, 16}));
  EXPECT_EQ((Types::TPoint{second->Left(), second->Top()}), (Types::TPoint{16, 48}));
  EXPECT_EQ(Designed().ControlCount(), 1) << "the clocks stand on the panel, not on the form";
  const std::string placed = Streaming::WriteComponentText(Designed());
  EXPECT_THAT(placed, HasSubstr("  object Panel1: TPanel\n"));
  EXPECT_THAT(placed,
              HasSubstr("    object Horolan1: THorolan\n      Left = 16\n      Top = 16\n"));

  // A child chosen and dragged moves within the panel (with Alt, so that no guide pulls it).
  const Types::TPoint grip = Middle(*second);
  Mouse(Designed(), EventLoop::TMouseAction::Down, grip);
  EXPECT_EQ(&session->Selected(), second);
  Mouse(Designed(), EventLoop::TMouseAction::Move, {grip.X + 8, grip.Y}, EventLoop::ssAlt);
  Mouse(Designed(), EventLoop::TMouseAction::Up, {grip.X + 8, grip.Y}, EventLoop::ssAlt);
  EXPECT_EQ((Types::TPoint{second->Left(), second->Top()}), (Types::TPoint{24, 48}));
  // The panel dragged by a place of its own takes its children along, where they stand on it.
  Mouse(Designed(), EventLoop::TMouseAction::Down, {44, 28});
  EXPECT_EQ(&session->Selected(), &panel);
  Mouse(Designed(), EventLoop::TMouseAction::Move, {60, 36}, EventLoop::ssAlt);
  Mouse(Designed(), EventLoop::TMouseAction::Up, {60, 36}, EventLoop::ssAlt);
  EXPECT_EQ((Types::TPoint{panel.Left(), panel.Top()}), (Types::TPoint{56, 32}));
  EXPECT_EQ(first->ClientOrigin(), (Types::TPoint{72, 48}));
  EXPECT_EQ((Types::TPoint{first->Left(), first->Top()}), (Types::TPoint{16, 16}));

  // Deleting the panel deletes the clocks; one undo brings all three back as they were.
  const std::string before = Streaming::WriteComponentText(Designed());
  Press(EventLoop::vkDelete);
  EXPECT_EQ(Designed().FindComponent("Panel1"), nullptr);
  EXPECT_EQ(Designed().ComponentCount(), 0);
  Type(std::string(1, CtrlZ));
  EXPECT_EQ(Streaming::WriteComponentText(Designed()), before);
  // A child deleted comes back by its undo into the panel, at its old place among the two.
  auto& restored = dynamic_cast<ExtCtrls::TPanel&>(Component("Panel1"));
  session->Remove(*restored.Components()[0]);
  EXPECT_EQ(restored.ComponentCount(), 1);
  Type(std::string(1, CtrlZ));
  EXPECT_EQ(Streaming::WriteComponentText(Designed()), before);
  Type(std::string(1, CtrlS));
  EXPECT_EQ(SavedFile(), before);
}

TEST_F(DesignerEdit, QuittingAsksFirstWhileChangesAreUnsaved) {
  Type("\r");
  EXPECT_THAT(designer->StatusText(), HasSubstr("placed"));
  screen->Events().CloseRequested(Palette());
  EXPECT_FALSE(Forms::Application().Terminated());
  EXPECT_THAT(designer->StatusText(), StartsWith("unsaved changes"));
  Type("x" + std::string(1, CtrlQ));
  EXPECT_FALSE(Forms::Application().Terminated()) << "another key in between asks again";
  Type(std::string(1, CtrlQ));
  EXPECT_TRUE(Forms::Application().Terminated());
}

TEST_F(DesignerEdit, ASavedFormIsOpenedAgainAsItWasSaved) {
  Type("\r\r");
  Type(std::string(1, CtrlS));
  EXPECT_FALSE(session->Modified());
  designer.reset();
  session.reset();
  session = Designer::OpenDesignSession(path);
  designer = std::make_unique<Designer::TFormDesigner>(*session);
  designer->Show();
  clock.Advance(0ms);
  EXPECT_EQ(Streaming::WriteComponentText(Designed()), SavedFile());
  EXPECT_FALSE(session->Modified());
  EXPECT_FALSE(session->CanUndo());
  // The next class placed takes the next free number, and saves over the file it was read from.
  Type("\r");
  EXPECT_NE(Designed().FindComponent("Horolan3"), nullptr);
  Type(std::string(1, CtrlS));
  EXPECT_FALSE(session->Modified());
  EXPECT_THAT(SavedFile(), HasSubstr("Horolan3"));
}

// A control at the edge of what a coordinate holds stays there when a key moves it further: the
// move, the band around it and the save saturate as every other sum of coordinates does.
TEST_F(DesignerEdit, AMoveAtTheEdgeOfTheCoordinatesSaturates) {
  constexpr int Most = std::numeric_limits<int>::max();
  constexpr int Least = std::numeric_limits<int>::min();
  struct TCase {
    int Left, Top;
    EventLoop::TKey Key;
    int WantLeft, WantTop;
  };
  const TCase cases[] = {
      {Most, Most, EventLoop::vkRight, Most, Most},
      {Most, Most, EventLoop::vkDown, Most, Most},
      {Least, Least, EventLoop::vkLeft, Least, Least},
      {Least, Least, EventLoop::vkUp, Least, Least},
      {Most, Least, EventLoop::vkRight, Most, Least},
      {Least, Most, EventLoop::vkDown, Least, Most},
  };
  Type("\r");
  Controls::TControl& placed = Component("Horolan1");
  Type("\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Designed());
  ASSERT_EQ(&session->Selected(), &placed);
  for (const TCase& c : cases) {
    placed.SetBounds(c.Left, c.Top, placed.Width(), placed.Height());
    Press(c.Key);
    EXPECT_EQ(placed.Left(), c.WantLeft) << "from " << c.Left << ", " << c.Top;
    EXPECT_EQ(placed.Top(), c.WantTop) << "from " << c.Left << ", " << c.Top;
  }
  placed.SetBounds(Most, Most, placed.Width(), placed.Height());
  Press(EventLoop::vkRight);
  Type(std::string(1, CtrlS));
  EXPECT_THAT(SavedFile(), HasSubstr("Left = 2147483647"));
  EXPECT_THAT(SavedFile(), HasSubstr("Top = 2147483647"));
}

// Another program holding the form's lock never freezes the designer: Ctrl-S says it waits and
// tries again from the loop, keys still work meanwhile, and the save goes through once the lock
// is let go, or Esc cancels it with nothing saved.
TEST_F(DesignerEdit, ASaveWaitsForAnotherProgramsLockWithoutBlockingTheLoop) {
  struct TCase {
    const char* Ending;
    bool Cancel;
    const char* Status;
    bool Saved;
  };
  const TCase cases[] = {
      {"the lock let go", false, "saved ", true},
      {"Esc", true, "save cancelled; nothing was saved", false},
  };
  for (const TCase& c : cases) {
    Type("\r");
    Type(std::string(1, CtrlS));  // the first save makes the file, which has no lock yet
    ASSERT_FALSE(session->Modified()) << designer->StatusText();
    Type("\r");
    const std::string before = SavedFile();
    {
      const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(other, 0);
      ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
      Type(std::string(1, CtrlS));
      EXPECT_THAT(designer->StatusText(), HasSubstr("waiting for another program's save"))
          << c.Ending;
      clock.Advance(500ms);  // tried again, still held
      EXPECT_THAT(designer->StatusText(), HasSubstr("waiting")) << c.Ending;
      Type("\r");  // the designer goes on: another class is placed meanwhile
      EXPECT_THAT(designer->StatusText(), HasSubstr("placed")) << c.Ending;
      if (c.Cancel)
        Type("\x1b");
      ::close(other);
    }
    clock.Advance(500ms);
    EXPECT_THAT(designer->StatusText(), StartsWith(c.Status)) << c.Ending;
    EXPECT_EQ(session->Modified(), !c.Saved) << c.Ending;
    EXPECT_EQ(SavedFile() != before, c.Saved) << c.Ending;
  }
}

// Ctrl-S beyond a file size limit (ulimit -f) is refused as on a full disk, in the status line,
// with the designer going on and no temporary file left, instead of SIGXFSZ ending it.
TEST_F(DesignerEdit, ASaveBeyondTheFileSizeLimitIsRefusedAndTheDesignerGoesOn) {
  Type("\r");
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Type(std::string(1, CtrlS));
    const bool refused = designer->StatusText().find("File too large") != std::string::npos;
    const bool modified = session->Modified();
    ::_exit(refused && modified && !std::filesystem::exists(path) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::filesystem::path form(path);
  const std::string temporary = "." + form.filename().string() + ".saving-";
  for (const auto& entry : std::filesystem::directory_iterator(form.parent_path()))
    EXPECT_NE(entry.path().filename().string().rfind(temporary, 0), 0u) << entry.path();
}

// A form never saved has no text of its own on disk: its first save makes the file and never
// takes the place of one that another writer made meanwhile.
TEST_F(DesignerEdit, AFirstSaveNeverTakesThePlaceOfAFileMadeMeanwhile) {
  Type("\r");
  std::ofstream(path) << "theirs\n";
  Type(std::string(1, CtrlS));
  EXPECT_TRUE(session->Modified());
  EXPECT_THAT(designer->StatusText(), testing::Not(StartsWith("saved")));
  EXPECT_EQ(SavedFile(), "theirs\n");
}

// A file not there yet opens as the form `designer new` saves, the example form, unchanged.
TEST_F(DesignerEdit, AFileNotThereYetOpensAsTheFormThatNewMakes) {
  designer.reset();
  session = Designer::OpenDesignSession(path);
  std::ifstream example(HOROLAN_EXAMPLE_FORM);
  EXPECT_EQ(Designer::FormText(session->Form()),
            std::string(std::istreambuf_iterator<char>(example), {}));
  EXPECT_FALSE(session->Modified());
}

// An edit left open in the inspector belongs to the component it was opened for: choosing
// another one closes it, so nothing typed there lands on the wrong component.
TEST_F(DesignerEdit, AnEditLeftOpenClosesWhenAnotherComponentIsChosen) {
  Type("\r\r\t\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Inspector());
  const int left = Component("Horolan2").Left();
  GoToRow("Left");
  Type("9");
  ASSERT_TRUE(designer->Inspector().Editing());
  Click(Designed(), Middle(Component("Horolan1")));
  EXPECT_FALSE(designer->Inspector().Editing());
  EXPECT_EQ(&session->Selected(), &Component("Horolan1"));
  Type("\t\r");  // to the inspector again: Enter opens the row afresh, for the one chosen
  ASSERT_TRUE(designer->Inspector().Editing());
  EXPECT_EQ(Find<StdCtrls::TEdit>(Inspector())->Text(), "8");
  EXPECT_EQ(Component("Horolan1").Left(), 8);
  EXPECT_EQ(Component("Horolan2").Left(), left);
}

// Ctrl-C copies the chosen component, as in every designer; with only the form chosen there is
// nothing to copy. (That a terminal's Ctrl-C never quits, the terminal's own test shows.)
TEST_F(DesignerEdit, CtrlCCopiesTheChosenComponent) {
  Type("\t\x1b" + std::string(1, CtrlC));
  EXPECT_EQ(designer->Clipboard(), "");
  Type("\t\t\t\r" + std::string(1, CtrlC));  // round to the palette, which places one
  EXPECT_THAT(designer->Clipboard(), StartsWith("object Horolan1: THorolan\n"));
  std::optional<std::string> onScreen;
  Forms::Screen().ReadClipboardText([&](std::optional<std::string> text) { onScreen = text; });
  EXPECT_EQ(onScreen, designer->Clipboard()) << "the screen's clipboard holds it too";
  EXPECT_EQ(designer->StatusText(), "Horolan1 copied");
  EXPECT_TRUE(session->Modified()) << "nothing else happened";
}

// The other writer changed another component, or another property of the same one: the save
// keeps both, and the form shows both; undo goes back to the form as it was before the merge.
TEST_F(DesignerEdit, ASaveAfterAnotherWritersChangeKeepsBoth) {
  Type("\r\r");
  const int left = Component("Horolan2").Left();
  SaveThenOnDisk([](Forms::TForm& form) { MoveOnDisk(form, "Horolan2", 200); });
  Type("\t\x1b");
  Press(EventLoop::vkPageDown);  // Horolan1 chosen on the form
  ASSERT_EQ(&session->Selected(), &Component("Horolan1"));
  Press(EventLoop::vkDown);
  const int top = Component("Horolan1").Top();
  Type(std::string(1, CtrlS));
  EXPECT_THAT(designer->StatusText(), StartsWith("saved"));
  EXPECT_FALSE(session->Modified());
  EXPECT_EQ(LeftOnDisk("Horolan2"), 200);
  EXPECT_THAT(SavedFile(), HasSubstr("Top = " + std::to_string(top)));
  EXPECT_EQ(Component("Horolan2").Left(), 200) << "the form shows the other writer's change";
  Type(std::string(1, CtrlZ));
  EXPECT_EQ(Component("Horolan2").Left(), left);
  EXPECT_EQ(Component("Horolan1").Top(), top);
}

// Both moved Horolan1: the save shows both values and waits; each answer does what it says, and
// nothing is saved before the user chose.
TEST_F(DesignerEdit, AConflictIsShownAndTheUserChooses) {
  struct TCase {
    const char* Answer;
    int LeftThen;          // Horolan1's Left on disk after the answer
    bool OtherChangeKept;  // Horolan2's Left of the other writer
    const char* StatusThen;
  };
  const TCase cases[] = {
      {"y", 9, true, "saved"},
      {"T", 100, true, "saved"},
      {"oo", 9, false, "overwrote"},
      {"\x1b", 100, true, "not saved"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    designer.reset();
    std::remove(path.c_str());
    session = std::make_unique<Designer::TDesignSession>(EmptyForm(), path);
    designer = std::make_unique<Designer::TFormDesigner>(*session);
    designer->SetGridSize(1);  // the arrow moves Horolan1 by a pixel
    designer->Show();
    Type("\r\r");
    SaveThenOnDisk([](Forms::TForm& form) {
      MoveOnDisk(form, "Horolan1", 100);
      MoveOnDisk(form, "Horolan2", 200);
    });
    Type("\t\x1b");
    Press(EventLoop::vkPageDown);
    Press(EventLoop::vkRight);
    Type(std::string(1, CtrlS));
    EXPECT_THAT(designer->StatusText(), HasSubstr("Horolan1.Left: yours 9, on disk 100 (1 of 1"));
    EXPECT_EQ(LeftOnDisk("Horolan1"), 100) << "nothing saved before the answer";
    Type(c.Answer);
    EXPECT_THAT(designer->StatusText(), StartsWith(c.StatusThen));
    EXPECT_EQ(LeftOnDisk("Horolan1"), c.LeftThen);
    EXPECT_EQ(LeftOnDisk("Horolan2") == 200, c.OtherChangeKept);
    EXPECT_EQ(session->Modified(), std::string(c.StatusThen) == "not saved");
  }
}

// Ctrl-R takes the file as it is now; Ctrl-Z brings the session's own changes back.
TEST_F(DesignerEdit, ReloadTakesTheFileAndUndoBringsYoursBack) {
  Type("\r");
  SaveThenOnDisk([](Forms::TForm& form) { MoveOnDisk(form, "Horolan1", 120); });
  Type("\r");
  Type(std::string(1, CtrlR));
  EXPECT_THAT(designer->StatusText(), StartsWith("reloaded"));
  EXPECT_EQ(Component("Horolan1").Left(), 120);
  EXPECT_EQ(Designed().FindComponent("Horolan2"), nullptr);
  EXPECT_FALSE(session->Modified());
  Type(std::string(1, CtrlZ));
  EXPECT_NE(Designed().FindComponent("Horolan2"), nullptr);
  EXPECT_EQ(Component("Horolan1").Left(), 8);
  EXPECT_TRUE(session->Modified());
}

// Unsaved changes reach the recovery file a few seconds after the last one (on the manual clock),
// with the form file's mode; a designer that ends otherwise than by the user's quit leaves them
// there; the next one offers them, and restores or discards them as the user says.
TEST_F(DesignerEdit, UnsavedChangesAreRecoveredAfterAnEndThatWasNotAQuit) {
  Type(std::string(1, CtrlS));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  Type("\r");
  clock.Advance(std::chrono::milliseconds(Designer::TFormDesigner::RecoveryDelayMs - 1));
  EXPECT_FALSE(RecoveryThere());
  Type("\r");  // a later change puts the write off again
  clock.Advance(std::chrono::milliseconds(Designer::TFormDesigner::RecoveryDelayMs - 1));
  EXPECT_FALSE(RecoveryThere());
  clock.Advance(2ms);
  ASSERT_TRUE(RecoveryThere());
  EXPECT_EQ(std::filesystem::status(session->RecoveryPath()).permissions(),
            std::filesystem::status(path).permissions());
  // Killed here: the file holds both labels, the form file none.
  const std::string saved = SavedFile();
  {
    std::ifstream recovery(session->RecoveryPath());
    const std::string text(std::istreambuf_iterator<char>(recovery), {});
    EXPECT_THAT(text, HasSubstr("object Horolan2"));
  }
  Type("\r");  // one more, that a signal's end writes at once
  EXPECT_THAT(designer->Finish(), HasSubstr(session->RecoveryPath()));
  for (const char* answer : {"d", "r"}) {
    SCOPED_TRACE(answer);
    Reopen();
    EXPECT_THAT(designer->StatusText(),
                StartsWith("R restores, D discards the unsaved changes in designer-edit-"));
    EXPECT_EQ(Designed().FindComponent("Horolan1"), nullptr);
    // Until the answer nothing changes the form: not a save, a placing, a key on the form.
    Type(std::string(1, CtrlS) + "\r");
    EXPECT_THAT(designer->StatusText(), StartsWith("first R restores"));
    EXPECT_EQ(Designed().FindComponent("Horolan1"), nullptr);
    Type("\t");
    Press(EventLoop::vkDelete);
    EXPECT_THAT(designer->StatusText(), StartsWith("first R restores"));
    Type("\t\t");
    EXPECT_EQ(SavedFile(), saved);
    EXPECT_FALSE(session->Modified());
    if (std::string(answer) == "d") {
      // Quitting without an answer keeps it for the next run.
      EXPECT_THAT(designer->Finish(), HasSubstr("is kept"));
      EXPECT_TRUE(RecoveryThere());
      continue;
    }
    Type(answer);
    EXPECT_THAT(designer->StatusText(), StartsWith("restored"));
    EXPECT_NE(Designed().FindComponent("Horolan3"), nullptr);
    EXPECT_TRUE(session->Modified());
    Type(std::string(1, CtrlQ) + std::string(1, CtrlQ));
    EXPECT_EQ(designer->Finish(), "");
    EXPECT_FALSE(RecoveryThere()) << "a quit of the user's removes it";
  }
  Reopen();
  Type("\r");
  Type(std::string(1, CtrlS));
  Type("d");  // no question asked: a key like any other
  EXPECT_FALSE(RecoveryThere());
}

// A recovery offer discarded: the file goes, the form stays as the file holds it.
TEST_F(DesignerEdit, ARecoveryDiscardedIsGone) {
  Type(std::string(1, CtrlS));
  Type("\r");
  ASSERT_THAT(designer->Finish(), HasSubstr("unsaved changes kept in"));
  Reopen();
  Type("D");
  EXPECT_THAT(designer->StatusText(), StartsWith("discarded"));
  EXPECT_FALSE(RecoveryThere());
  EXPECT_EQ(Designed().FindComponent("Horolan1"), nullptr);
}

// The hint line of the window that has the keys stays, whatever the status line says; F1 (and ?
// outside an editor) lists every key of that window, and any key closes the list.
TEST_F(DesignerEdit, TheKeysOfTheWindowWithTheKeysCanBeFound) {
  const auto hintShown = [&] {
    bool shown = false;
    Palette().ForEachControl([&](Controls::TControl& c) {
      if (auto* label = dynamic_cast<StdCtrls::TCustomLabel*>(&c))
        shown = shown || label->GetText().View() == designer->HintText();
    });
    return shown;
  };
  Type("\r");
  EXPECT_THAT(designer->StatusText(), HasSubstr("placed"));
  EXPECT_THAT(designer->HintText(), HasSubstr("Enter place"));
  EXPECT_TRUE(hintShown());
  Type("\t");
  EXPECT_THAT(designer->HintText(), HasSubstr("arrows move"));
  EXPECT_TRUE(hintShown());
  struct TCase {
    std::function<void()> Open;
    std::vector<std::string> Shows;
  };
  const TCase cases[] = {
      {[&] { Press(EventLoop::vkF1); }, {"arrows", "Delete", "Ctrl-C", "Ctrl-R", "Ctrl-S"}},
      {[&] { Type("\t?"); }, {"Up, Down", "letters", "Ctrl-Z, Ctrl-Y", "Ctrl-Q"}},
  };
  for (const TCase& c : cases) {
    c.Open();
    ASSERT_TRUE(designer->Keys().Showing());
    EXPECT_EQ(Forms::Application().ActiveForm(), &designer->Keys().Form());
    std::string all;
    for (const std::string& line : designer->Keys().Lines()) all += line + "\n";
    for (const std::string& key : c.Shows) EXPECT_THAT(all, HasSubstr(key));
    Type("x");
    EXPECT_FALSE(designer->Keys().Showing());
    EXPECT_FALSE(designer->Inspector().Editing()) << "the key that closes does nothing else";
  }
  EXPECT_EQ(Forms::Application().ActiveForm(), &Inspector());
  // In the line editor ? is a character like any other.
  GoToRow("Hint");
  Type("\ra?");
  EXPECT_FALSE(designer->Keys().Showing());
  EXPECT_EQ(Find<StdCtrls::TEdit>(Inspector())->Text(), "a?");
}

// A bad value says what is wrong in plain words, under the field, wrapped to the inspector's
// width and whole; the next good value takes it away.
TEST_F(DesignerEdit, AnInspectorErrorIsShownBesideTheFieldInPlainWords) {
  Type("\r\t\t");
  const int chars = Inspector().Width() / Designer::TDesignMetrics::Of(Forms::Screen()).Char.cx;
  const struct {
    const char* Row;
    const char* Typed;
    const char* Says;
    const char* Right;
  } cases[] = {
      {"Left", "1x", "expected an integer for Left, found '1x'", "16"},
      {"Name", "1x", "'1x' is not a valid component name", "Clock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row);
    GoToRow(c.Row);
    Type(std::string(c.Typed) + "\r");
    const std::vector<std::string> lines = designer->Inspector().ErrorLines();
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(static_cast<int>(line.size()), chars) << line;
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_THAT(joined, HasSubstr(c.Says));
    EXPECT_THAT(joined, testing::Not(HasSubstr("the inspector:")));
    EXPECT_TRUE(designer->Inspector().Editing()) << "what was typed stays to be put right";
    Type(Erase(2) + c.Right + "\r");
    EXPECT_TRUE(designer->Inspector().ErrorLines().empty());
  }
}

// Ctrl-W saves to a file of the name typed (Backspace takes a character back, Esc leaves), never
// over one that is there; the session designs that file from then on.
TEST_F(DesignerEdit, SaveAsWritesAnotherFileAndGoesOnWithIt) {
  const std::string other = path + ".copy.dfm";
  std::remove(other.c_str());
  Type("\r" + std::string(1, CtrlW) + "x\x1b");
  EXPECT_THAT(designer->StatusText(), StartsWith("not saved"));
  EXPECT_TRUE(session->Modified());
  Type(std::string(1, CtrlW) + other + "xy" + Erase(2) + "\r");
  EXPECT_EQ(designer->StatusText(), "saved as " + other);
  EXPECT_EQ(session->Path(), other);
  EXPECT_FALSE(session->Modified());
  std::ifstream saved(other);
  EXPECT_THAT(std::string(std::istreambuf_iterator<char>(saved), {}), HasSubstr("Horolan1"));
  EXPECT_FALSE(std::ifstream(path).good()) << "the first file was never saved";
  // Over a file that is there: refused, the session's file unchanged.
  std::ofstream(path) << "theirs\n";
  Type("\r" + std::string(1, CtrlW) + path + "\r");
  EXPECT_EQ(session->Path(), other);
  EXPECT_TRUE(session->Modified());
  EXPECT_EQ(SavedFile(), "theirs\n");
  std::remove(other.c_str());
}

// The inspector's line editor gets a typed character as the terminal sends it, in the locale's
// encoding a byte at a time; the form's text holds it as its one byte, or refuses it.
TEST_F(DesignerEdit, TheLineEditorTakesWhatWasTypedAsTheFormsTextHoldsIt) {
  const char* locale = std::getenv("LC_ALL");
  const std::string saved = locale ? locale : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  struct TCase {
    std::string Keys;    // after the row's editor opened on the empty text
    std::string Text;    // the editor's text then
    std::string Status;  // part of what the status line says, or empty
  };
  const TCase cases[] = {
      {"\xC3\xA9", "\xE9", ""},                      // e acute, 1252's 0xE9
      {"a\xE2\x82\xAC", "a\x80", ""},                // the euro sign, 1252's 0x80
      {"a\xC3\xA9" + Erase(1), "a", ""},             // Backspace takes the character away
      {"a\xE2\x98\x83", "a", "U+2603"},              // a snowman: not in the form's text
      {"\xC3(", "", "not UTF-8"},                    // a broken sequence
      {"\xE2\x98\x83" + std::string("b"), "b", ""},  // typing goes on after one refused
  };
  Type("\r\t\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Inspector());
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Keys));
    GoToRow("TimeSep");
    Type("\r" + Erase(1));
    ASSERT_TRUE(designer->Inspector().Editing());
    Type(c.Keys);
    EXPECT_EQ(Find<StdCtrls::TEdit>(Inspector())->Text(), c.Text);
    if (!c.Status.empty()) {
      EXPECT_THAT(designer->StatusText(), HasSubstr(c.Status));
    }
    Type("\x1b");
  }
  // A character typed on a row starts the editor with it, converted the same way.
  GoToRow("TimeSep");
  Type("\xC3\xA9");
  EXPECT_EQ(Find<StdCtrls::TEdit>(Inspector())->Text(), "\xE9");
  Type("\r");
  EXPECT_EQ(Value(), "\xE9");
  if (locale)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

// What a property can hold is its class's to say, so the inspector refuses what a form file
// and the command line refuse: a font from 1 to 1638 points, a size never negative.
TEST_F(DesignerEdit, ValuesOutsideWhatThePropertyCanBeAreRefused) {
  Type("\r");
  Controls::TControl& clock = Component("Horolan1");
  struct TCase {
    std::string Path, Value;
    bool Taken;
  };
  const TCase cases[] = {
      {"Font.Size", "100000", false},
      {"Font.Size", "0", false},
      {"Font.Size", "-4", false},
      {"Font.Size", "1638", true},
      {"Font.Size", "1", true},
      {"Font.Height", "2185", false},
      {"Font.Height", "-2185", false},
      {"Font.Height", "-2184", true},
      {"Width", "-5", false},
      {"Height", "-1", false},
      {"Width", "0", true},
      {"Left", "-2147483648", true},
      {"Top", "2147483648", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path + " = " + c.Value);
    const std::string before = Designer::TDesignSession::PropertyText(clock, c.Path);
    if (c.Taken) {
      EXPECT_NO_THROW(session->SetProperty(clock, c.Path, c.Value));
    } else {
      EXPECT_THROW(session->SetProperty(clock, c.Path, c.Value), std::exception);
      EXPECT_EQ(Designer::TDesignSession::PropertyText(clock, c.Path), before);
    }
  }
}

// Enter on the palette again and again: each component goes to a free place, never under
// another; once the form has none, the form grows to hold it, and an undo takes both back.
TEST_F(DesignerEdit, EachPlacedComponentFindsAFreePlaceAndAFullFormGrows) {
  const std::string empty = Streaming::WriteComponentText(Designed());
  constexpr int placed = 40;
  for (int i = 0; i < placed; ++i) Type("\r");
  std::vector<Types::TRect> places;
  for (int i = 1; i <= placed; ++i)
    places.push_back(Component("Horolan" + std::to_string(i)).BoundsRect());
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_LE(places[i].Right, Designed().Width()) << i;
    EXPECT_LE(places[i].Bottom, Designed().Height()) << i;
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(Types::Intersects(places[i], places[j])) << i << " over " << j;
  }
  EXPECT_GT(Designed().Height(), 160);
  for (int i = 0; i < placed; ++i) Type(std::string(1, CtrlZ));
  EXPECT_EQ(Streaming::WriteComponentText(Designed()), empty);
}

// A change that resizes a label (its date no longer shown) shows at once: the selection frame
// keeps its band around the new size, and the inspector shows the Width a save stores.
TEST_F(DesignerEdit, TheFrameAndTheInspectorFollowTheSizeAChangeGives) {
  Type("\r\t\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Inspector());
  const Controls::TControl& label = Component("Horolan1");
  const Controls::TControl* mark = nullptr;
  for (const Controls::TControl* control : Designed().Controls()) {
    if (control->ClassType().ClassName == "TSelectionMark")
      mark = control;
  }
  ASSERT_NE(mark, nullptr);
  const int band = mark->Width() - label.Width();
  const int wide = label.Width();
  GoToRow("ShowDate");
  Type("\r");
  EXPECT_LT(label.Width(), wide);
  EXPECT_EQ(mark->Width() - label.Width(), band);
  const std::string saved = Designer::FormText(Designed());
  GoToRow("Width");
  EXPECT_THAT(saved, HasSubstr("    Width = " + Value() + "\n"));
  EXPECT_EQ(Value(), std::to_string(label.Width()));
}

// On a screen wider than the form and the inspector need, the inspector stands beside the form,
// not at the screen's far edge.
TEST_F(DesignerEdit, TheInspectorStandsBesideTheForm) {
  const Types::TRect frame = Forms::Screen().WindowFrame();
  const int formRight = Designed().ScreenPlace().X + Designed().Width() + frame.Right;
  const int inspectorLeft = Inspector().ScreenPlace().X - frame.Left;
  EXPECT_GT(inspectorLeft, formRight);
  EXPECT_LE(inspectorLeft - formRight, 16);
}

// The designer with three labels placed at places of the test's own, and the form's window
// having the keys: what choosing more than one, moving them and lining them up is tried on.
class DesignerChoice : public DesignerEdit {
 protected:
  static constexpr Types::TPoint Places[] = {{10, 10}, {60, 50}, {30, 100}};

  // Choosing, moving and lining up by the pixel: the grid would only round what the cases say.
  DesignerChoice() {
    designer->SetGridSize(1);
    for (std::size_t i = 0; i < std::size(Places); ++i) {
      Type("\r");
      Controls::TControl& label = Label(static_cast<int>(i));
      session->SetProperty(label, "Left", std::to_string(Places[i].X));
      session->SetProperty(label, "Top", std::to_string(Places[i].Y));
    }
    Type("\t");
    start = Streaming::WriteComponentText(Designed());
  }
  Controls::TControl& Label(int index) { return Component("Horolan" + std::to_string(index + 1)); }
  void ShiftClick(Types::TPoint at) {
    for (const auto action : {EventLoop::TMouseAction::Down, EventLoop::TMouseAction::Up}) {
      screen->Events().Mouse(
          Designed(), {action, EventLoop::TMouseButton::mbLeft, EventLoop::ssShift, at.X, at.Y});
      clock.Advance(0ms);
    }
  }
  void Drag(Types::TPoint from, Types::TPoint to, EventLoop::TShiftState shift = 0) {
    const auto send = [&](EventLoop::TMouseAction action, Types::TPoint at) {
      screen->Events().Mouse(Designed(),
                             {action, EventLoop::TMouseButton::mbLeft, shift, at.X, at.Y});
      clock.Advance(0ms);
    };
    send(EventLoop::TMouseAction::Down, from);
    send(EventLoop::TMouseAction::Move, {(from.X + to.X) / 2, (from.Y + to.Y) / 2});
    send(EventLoop::TMouseAction::Move, to);
    send(EventLoop::TMouseAction::Up, to);
  }
  std::vector<std::string> Chosen() const {
    std::vector<std::string> names;
    for (const Classes::TComponent* c : session->Selection().Items())
      names.emplace_back(c->Name().View());
    return names;
  }
  // The marks on the form, which stand around the chosen controls.
  std::vector<Types::TRect> Marks() {
    std::vector<Types::TRect> marks;
    for (const Controls::TControl* control : Designed().Controls()) {
      if (control->ClassType().ClassName == "TSelectionMark")
        marks.push_back(control->BoundsRect());
    }
    return marks;
  }
  std::vector<Types::TPoint> Tops() {
    std::vector<Types::TPoint> at;
    for (int i = 0; i < 3; ++i) at.push_back({Label(i).Left(), Label(i).Top()});
    return at;
  }
  int Undos() {
    int count = 0;
    while (session->CanUndo() && Streaming::WriteComponentText(Designed()) != start) {
      Type(std::string(1, CtrlZ));
      ++count;
    }
    return count;
  }

  std::string start;  // the form with the three labels at their places
};

// Shift+click and Shift+Page Down add to what is chosen (a second Shift+click takes it out),
// Ctrl-A chooses all, a plain click one alone; every chosen control has its mark.
TEST_F(DesignerChoice, ShiftClickShiftPageAndCtrlAChooseMore) {
  ASSERT_EQ(Forms::Application().ActiveForm(), &Designed());
  ASSERT_THAT(Chosen(), testing::ElementsAre("Horolan3"));
  ShiftClick(Middle(Label(0)));
  EXPECT_THAT(Chosen(), testing::ElementsAre("Horolan3", "Horolan1"));
  EXPECT_EQ(&session->Selected(), &Label(2));  // the first chosen stays the primary one
  EXPECT_EQ(Marks().size(), 2U);
  ShiftClick(Middle(Label(2)));
  EXPECT_THAT(Chosen(), testing::ElementsAre("Horolan1"));
  Press(EventLoop::vkPageDown, EventLoop::ssShift);
  EXPECT_THAT(Chosen(), testing::ElementsAre("Horolan1", "Horolan2"));
  Press(EventLoop::vkPageUp, EventLoop::ssShift);  // before Horolan2: Horolan1, chosen already
  EXPECT_THAT(Chosen(), testing::ElementsAre("Horolan1", "Horolan2"));
  Press(EventLoop::vkPageDown);
  EXPECT_THAT(Chosen(), testing::ElementsAre("Horolan3"));
  Type("\x01");
  EXPECT_THAT(Chosen(), testing::ElementsAre("Horolan1", "Horolan2", "Horolan3"));
  const std::vector<Types::TRect> marks = Marks();
  ASSERT_EQ(marks.size(), 3U);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [&](const Types::TRect& mark) {
      const Types::TRect label = Label(i).BoundsRect();
      return mark.Left < label.Left && mark.Top < label.Top && mark.Right > label.Right &&
             mark.Bottom > label.Bottom;
    })) << i;
  }
  Click(Designed(), Middle(Label(1)));
  EXPECT_THAT(Chosen(), testing::ElementsAre("Horolan2"));
  EXPECT_EQ(Marks().size(), 1U);
  Type("\x1b");
  EXPECT_TRUE(session->Selection().Empty());
  EXPECT_TRUE(Marks().empty());
}

// A drag from an empty place chooses what its band touches, after what was chosen for a Shift
// drag; the band is gone when the button comes up.
TEST_F(DesignerChoice, ARubberBandChoosesWhatItTouches) {
  struct TCase {
    Types::TPoint From, To;
    EventLoop::TShiftState Shift;
    std::vector<std::string> Want;
  };
  const std::vector<TCase> cases = {
      {{5, 45}, {300, 140}, 0, {"Horolan2", "Horolan3"}},
      {{300, 140}, {5, 45}, 0, {"Horolan2", "Horolan3"}},  // drawn up and left
      {{5, 45}, {6, 46}, 0, {}},                           // touches nothing
      {{5, 5}, {12, 12}, 0, {"Horolan1"}},                 // a corner is enough
      {{5, 45}, {70, 105}, EventLoop::ssShift, {"Horolan3", "Horolan2"}},
  };
  for (const TCase& c : cases) {
    Click(Designed(), Middle(Label(2)));  // Horolan3 alone to start with
    Drag(c.From, c.To, c.Shift);
    EXPECT_EQ(Chosen(), c.Want) << c.From.X << "," << c.From.Y << " to " << c.To.X << "," << c.To.Y;
    EXPECT_EQ(Marks().size(), c.Want.size());
  }
  EXPECT_EQ(Streaming::WriteComponentText(Designed()), start);  // nothing moved
}

// A drag and the arrows move all that are chosen alike, Delete removes them all, and each is one
// step of undo that brings them back as they were.
TEST_F(DesignerChoice, MovingAndDeletingTakeEveryChosenOne) {
  Click(Designed(), Middle(Label(0)));
  ShiftClick(Middle(Label(2)));
  const std::vector<Types::TPoint> was = Tops();
  Drag(Middle(Label(2)), {Middle(Label(2)).X + 20, Middle(Label(2)).Y - 5});
  EXPECT_EQ(Tops()[0].X, was[0].X + 20);
  EXPECT_EQ(Tops()[0].Y, was[0].Y - 5);
  EXPECT_EQ(Tops()[2].X, was[2].X + 20);
  EXPECT_EQ(Tops()[2].Y, was[2].Y - 5);
  EXPECT_EQ(Tops()[1].X, was[1].X);  // not chosen
  EXPECT_THAT(Chosen(), testing::ElementsAre("Horolan1", "Horolan3"));
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(designer->StatusText(), "moved 2 labels back");
  EXPECT_THAT(Chosen(), testing::ElementsAre("Horolan1", "Horolan3"));

  Type("\x01");
  Press(EventLoop::vkRight);
  Press(EventLoop::vkDown);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Tops()[i].X, was[i].X + 1) << i;
    EXPECT_EQ(Tops()[i].Y, was[i].Y + 1) << i;
  }
  EXPECT_EQ(Undos(), 1);

  Type("\x01");
  Press(EventLoop::vkDelete);
  EXPECT_EQ(Designed().ComponentCount(), 0);
  EXPECT_TRUE(Marks().empty());
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(designer->StatusText(), "put 3 labels back");
  EXPECT_THAT(Chosen(), testing::ElementsAre("Horolan1", "Horolan2", "Horolan3"));
  Type(std::string(1, CtrlY));
  EXPECT_EQ(Designed().ComponentCount(), 0);
  EXPECT_EQ(designer->StatusText(), "removed 3 labels again");
}

// With more chosen the inspector shows the properties they share (not the name, each its own),
// a value that differs blank, and a value set goes to all of them as one step.
TEST_F(DesignerChoice, TheInspectorSetsWhatTheChosenShareOnAllOfThem) {
  Type("\x01");
  Type("\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Inspector());
  EXPECT_EQ(screen->LastText(*Find<StdCtrls::TCustomLabel>(Inspector())), "3 chosen: THorolan");
  for (int r = 0; r < Grid().RowCount(); ++r) EXPECT_NE(Grid().Cell(0, r), "Name");
  GoToRow("Left");
  EXPECT_EQ(Value(), "");
  GoToRow("ShowDate");
  EXPECT_EQ(Value(), "True");
  Type("\r");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Designer::TDesignSession::PropertyText(Label(i), "ShowDate"), "False") << i;
  GoToRow("Top");
  Type("70\r");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Label(i).Top(), 70) << i;
  GoToRow("Top");
  EXPECT_EQ(Value(), "70");
  // A value wrong for them changes none.
  Type("x\r");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Label(i).Top(), 70) << i;
  Type("\x1b");
  Type(std::string(1, CtrlZ));
  EXPECT_EQ(designer->StatusText(), "set Top of 3 labels back");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Label(i).Top(), Places[i].Y) << i;
  EXPECT_EQ(Undos(), 1);  // ShowDate, turned over on all three at once
}

// A run of arrow keys is one step of undo; a pause of the keys, another change or another choice
// ends it, and the next key starts a step of its own.
TEST_F(DesignerChoice, ARunOfArrowKeysIsOneStep) {
  struct TCase {
    const char* Between;
    std::function<void()> Break;
    int Steps;
  };
  const std::vector<TCase> cases = {
      {"nothing", [] {}, 1},
      {"a short pause", [this] { clock.Advance(500ms); }, 1},
      {"a long pause", [this] { clock.Advance(1500ms); }, 2},
      {"another choice, then the same again",
       [this] {
         Press(EventLoop::vkPageDown, EventLoop::ssShift);
         Click(Designed(), Middle(Label(0)));
         ShiftClick(Middle(Label(1)));
       },
       2},
      {"another change", [this] { session->SetProperty(Label(0), "ShowDate", "False"); }, 3},
      {"a save", [this] { Type(std::string(1, CtrlS)); }, 2},
  };
  for (const TCase& c : cases) {
    Click(Designed(), Middle(Label(0)));
    ShiftClick(Middle(Label(1)));
    Press(EventLoop::vkRight);
    Press(EventLoop::vkRight);
    c.Break();
    Press(EventLoop::vkDown);
    Press(EventLoop::vkDown);
    EXPECT_EQ(Label(0).Left(), Places[0].X + 2) << c.Between;
    EXPECT_EQ(Label(0).Top(), Places[0].Y + 2) << c.Between;
    EXPECT_EQ(Undos(), c.Steps) << c.Between;
  }
}

// Undo and redo say what they did, in words.
TEST_F(DesignerChoice, UndoAndRedoSayWhatTheyDid) {
  const auto undo = [&] {
    Type(std::string(1, CtrlZ));
    return designer->StatusText();
  };
  const auto redo = [&] {
    Type(std::string(1, CtrlY));
    return designer->StatusText();
  };
  Type("");
  Press(EventLoop::vkLeft);
  EXPECT_EQ(undo(), "moved 3 labels back");
  EXPECT_EQ(redo(), "moved 3 labels again");
  Click(Designed(), Middle(Label(1)));
  Press(EventLoop::vkUp);
  EXPECT_EQ(undo(), "moved Horolan2 back");
  Type("\t\t\t\r");  // past the inspector and the object list, the palette places a fourth
  EXPECT_EQ(undo(), "took Horolan4 off the form");
  EXPECT_EQ(redo(), "placed Horolan4 again");
  session->SetProperty(Label(0), "ShowDate", "False");
  EXPECT_EQ(undo(), "set ShowDate of Horolan1 back to True");
  EXPECT_EQ(redo(), "set ShowDate of Horolan1 to False again");
}

// The form itself resizes by a drag of its right edge, bottom edge or corner, and by Shift+arrows
// while nothing on it is chosen; each is one step, and the inspector's Width and Height follow.
TEST_F(DesignerChoice, TheFormResizesByItsEdgesAndByShiftArrows) {
  struct TCase {
    Types::TPoint Grip, To;
    Types::TSize Want;
  };
  const TCase cases[] = {
      {{318, 60}, {358, 90}, {360, 160}},    // the right edge: only the width
      {{150, 158}, {180, 198}, {320, 200}},  // the bottom edge: only the height
      {{319, 159}, {299, 179}, {300, 180}},  // the corner: both
  };
  for (const TCase& c : cases) {
    Drag(c.Grip, c.To);
    EXPECT_EQ(Designed().Width(), c.Want.cx) << c.Grip.X << "," << c.Grip.Y;
    EXPECT_EQ(Designed().Height(), c.Want.cy) << c.Grip.X << "," << c.Grip.Y;
    EXPECT_TRUE(session->Selection().Empty());
    EXPECT_EQ(Streaming::WriteComponentText(Label(0)).find("Left = 10") != std::string::npos, true);
    EXPECT_EQ(Undos(), 1);
    EXPECT_EQ(designer->StatusText(), "resized Form1 back");
  }
  Type("");
  Press(EventLoop::vkRight, EventLoop::ssShift);
  Press(EventLoop::vkRight, EventLoop::ssShift);
  Press(EventLoop::vkUp, EventLoop::ssShift);
  EXPECT_EQ(Designed().Width(), 322);
  EXPECT_EQ(Designed().Height(), 159);
  Type("	");
  GoToRow("Width");
  EXPECT_EQ(Value(), "322");
  GoToRow("Height");
  EXPECT_EQ(Value(), "159");
  Type("		");
  Press(EventLoop::vkRight);  // no Shift: nothing chosen moves, the form keeps its size
  EXPECT_EQ(Designed().Width(), 322);
  EXPECT_EQ(Undos(), 1);
}

// Each alignment lines the chosen up with the first chosen (the others keep their other
// coordinate), or spreads them evenly between the outer two; one step, on two and on three.
TEST_F(DesignerChoice, AlignmentLinesTheChosenUp) {
  using Expect = std::function<bool(const Types::TRect& first, const Types::TRect& other)>;
  struct TCase {
    char Key;
    Expect Holds;
  };
  const TCase cases[] = {
      {'l', [](auto& f, auto& o) { return o.Left == f.Left; }},
      {'r', [](auto& f, auto& o) { return o.Right == f.Right; }},
      {'t', [](auto& f, auto& o) { return o.Top == f.Top; }},
      {'b', [](auto& f, auto& o) { return o.Bottom == f.Bottom; }},
      {'c',
       [](auto& f, auto& o) {
         return o.Left + o.Width() / 2 - (f.Left + f.Width() / 2) <= 1 &&
                f.Left + f.Width() / 2 - (o.Left + o.Width() / 2) <= 1;
       }},
      {'m',
       [](auto& f, auto& o) {
         return o.Top + o.Height() / 2 - (f.Top + f.Height() / 2) <= 1 &&
                f.Top + f.Height() / 2 - (o.Top + o.Height() / 2) <= 1;
       }},
  };
  for (const int count : {2, 3}) {
    for (const TCase& c : cases) {
      // Horolan2 first: the others line up with it.
      Click(Designed(), Middle(Label(1)));
      for (int i = 0; i < count; ++i) {
        if (i != 1)
          ShiftClick(Middle(Label(i)));
      }
      const std::vector<Types::TPoint> was = Tops();
      Type(std::string(1, c.Key));
      const Types::TRect first = Label(1).BoundsRect();
      EXPECT_EQ(first.Left, Places[1].X) << c.Key;
      for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(c.Holds(first, Label(i).BoundsRect())) << c.Key << " on " << count << ": " << i;
        const bool across = c.Key == 'l' || c.Key == 'r' || c.Key == 'c';
        EXPECT_EQ(across ? Label(i).Top() : Label(i).Left(), across ? was[i].Y : was[i].X)
            << c.Key << " keeps the other coordinate of " << i;
      }
      if (count == 2) {
        EXPECT_EQ(Label(2).BoundsRect().Left, Places[2].X) << "not chosen: " << c.Key;
      }
      EXPECT_EQ(Undos(), 1) << c.Key;
    }
  }
}

// Spreading evenly keeps the outer two where they are and gives each gap between neighbours the
// same size; it takes three, and says so for fewer.
TEST_F(DesignerChoice, SpreadingEvenlyGivesEqualGaps) {
  // Down: by Top order Horolan1 (10), Horolan2 (50), Horolan3 (100).
  Type("");
  Type("v");
  const int h = Label(0).Height();
  EXPECT_EQ(Label(0).Top(), 10);
  EXPECT_EQ(Label(2).Top(), 100);
  const int gap1 = Label(1).Top() - (Label(0).Top() + h);
  const int gap2 = Label(2).Top() - (Label(1).Top() + Label(1).Height());
  EXPECT_LE(std::abs(gap1 - gap2), 1);
  EXPECT_NE(Label(1).Top(), 50);
  EXPECT_EQ(Undos(), 1);
  // Across: the widest span is Horolan1 at 10 to Horolan2 at 60 (+ its width).
  session->SetProperty(Label(1), "Left", "200");
  start = Streaming::WriteComponentText(Designed());
  Type("");
  Type("h");
  EXPECT_EQ(Label(0).Left(), 10);
  EXPECT_EQ(Label(1).Left(), 200);
  const int across1 = Label(2).Left() - Label(0).BoundsRect().Right;
  const int across2 = Label(1).Left() - Label(2).BoundsRect().Right;
  EXPECT_LE(std::abs(across1 - across2), 1);
  EXPECT_EQ(Undos(), 1);
  Click(Designed(), Middle(Label(0)));
  ShiftClick(Middle(Label(1)));
  Type("h");
  EXPECT_THAT(designer->StatusText(), HasSubstr("choose 3 or more"));
  EXPECT_EQ(Streaming::WriteComponentText(Designed()), start);
}

// Ctrl-C and Ctrl-V paste the chosen component beside itself under the next free name, chosen,
// each paste a step further while one stands there; Ctrl-D duplicates without the clipboard;
// Ctrl-X cuts; every one is one step that Ctrl-Z takes back.
TEST_F(DesignerEdit, CutCopyPasteAndDuplicateWorkAsFormText) {
  Type("\r");  // Horolan1 at the form's first free place
  const Types::TPoint first{Component("Horolan1").Left(), Component("Horolan1").Top()};
  const auto at = [&](std::string_view name) {
    return Types::TPoint{Component(name).Left(), Component(name).Top()};
  };
  Type(std::string(1, CtrlC) + CtrlV);
  EXPECT_EQ(designer->StatusText(), "Horolan2 pasted");
  EXPECT_EQ(&session->Selected(), &Component("Horolan2"));
  EXPECT_EQ(at("Horolan2"), (Types::TPoint{first.X + 8, first.Y + 8}));
  // Duplicate: the chosen one again beside it; the clipboard keeps what was copied.
  const std::string copied = designer->Clipboard();
  Type(std::string(1, CtrlD));
  EXPECT_EQ(designer->StatusText(), "Horolan3 pasted");
  EXPECT_EQ(at("Horolan3"), (Types::TPoint{first.X + 16, first.Y + 16}));
  EXPECT_EQ(designer->Clipboard(), copied);
  // A paste of Horolan1 again goes past the two that stand a step and two steps off.
  Type(std::string(1, CtrlV));
  EXPECT_EQ(at("Horolan4"), (Types::TPoint{first.X + 24, first.Y + 24}));
  Type(std::string(1, CtrlZ));
  EXPECT_EQ(Designed().FindComponent("Horolan4"), nullptr) << "one paste, one step";
  ASSERT_NE(Designed().FindComponent("Horolan3"), nullptr);
  session->Select(&Component("Horolan3"));
  // Cut: gone, on the clipboard, back with Ctrl-Z; a paste of a name that is free keeps it.
  Type(std::string(1, CtrlX));
  EXPECT_EQ(designer->StatusText(), "Horolan3 cut");
  EXPECT_EQ(Designed().FindComponent("Horolan3"), nullptr);
  EXPECT_THAT(designer->Clipboard(), StartsWith("object Horolan3: THorolan\n"));
  Type(std::string(1, CtrlV));
  EXPECT_EQ(designer->StatusText(), "Horolan3 pasted");
  for (int undo = 0; undo < 4; ++undo) Type(std::string(1, CtrlZ));  // paste, cut, duplicate, paste
  EXPECT_EQ(Designed().FindComponent("Horolan3"), nullptr);
  EXPECT_EQ(Designed().FindComponent("Horolan2"), nullptr);
  Type(std::string(1, CtrlY));
  EXPECT_EQ(at("Horolan2"), (Types::TPoint{first.X + 8, first.Y + 8})) << "done again as pasted";
  // With only the form chosen there is nothing to cut or duplicate.
  const std::string before = Designer::FormText(Designed());
  Type("\t\x1b" + std::string(1, CtrlX) + CtrlD);
  EXPECT_EQ(Designer::FormText(Designed()), before);
}

// Several components pasted at once (an editor's text, another designer's): each whose name is
// taken gets its class's next free one, never a name another of the paste holds; their places
// keep their arrangement a step off, inside the form; one undo takes them all back.
TEST_F(DesignerEdit, SeveralComponentsPasteTogetherRenamedAndKeptOnTheForm) {
  Type("\r");
  const std::string before = Designer::FormText(Designed());
  const std::string text =
      "object Horolan1: THorolan\n  Left = 40\n  Top = 30\nend\n"
      "object Horolan2: THorolan\n  Left = 300\n  Top = 150\nend\n";
  ASSERT_TRUE(Forms::Screen().SetClipboardText(text));
  Type(std::string(1, CtrlV));
  EXPECT_EQ(designer->StatusText(), "Horolan3, Horolan2 pasted");
  const Controls::TControl& one = Component("Horolan3");
  const Controls::TControl& two = Component("Horolan2");
  EXPECT_EQ(one.Left(), 48);
  EXPECT_EQ(one.Top(), 38);
  EXPECT_LE(two.Left() + two.Width(), Designed().Width()) << "kept on the form";
  EXPECT_LE(two.Top() + two.Height(), Designed().Height()) << "kept on the form";
  EXPECT_GE(two.Left(), 0);
  EXPECT_EQ(session->Selection().Count(), 2U) << "what was pasted is chosen";
  EXPECT_TRUE(session->Selection().Contains(&one));
  EXPECT_TRUE(session->Selection().Contains(&two));
  Type(std::string(1, CtrlZ));
  EXPECT_EQ(Designer::FormText(Designed()), before);
  // A cut of several is one step too.
  Type(std::string(1, CtrlY));
  session->RemoveAll({&Component("Horolan1"), &Component("Horolan3")});
  EXPECT_EQ(Designed().FindComponent("Horolan1"), nullptr);
  Type(std::string(1, CtrlZ));
  EXPECT_NE(Designed().FindComponent("Horolan1"), nullptr);
  EXPECT_NE(Designed().FindComponent("Horolan3"), nullptr);
}

// What the clipboard holds reaches the form only as a form file would: a text the reader refuses
// says why on the status line and changes nothing, and no control byte of it reaches the
// status line.
TEST_F(DesignerEdit, APasteThatIsNotFormTextIsRefusedAndChangesNothing) {
  Type("\r");
  struct TCase {
    std::string Text;
    std::string Says;
  };
  const TCase cases[] = {
      {std::string(Streaming::MaxFormFileSize + 1, 'x'), "more than the 64 MiB"},
      {"https://example.com/\n", "expected 'object'"},
      {"object Clock1: TNoSuchClock\nend\n", "unknown class 'TNoSuchClock'"},
      {"object Other: TForm\nend\n", "is a form"},
      {"object Horolan9: THorolan\n  Left = 8\n", "expected 'end'"},
      {"object A: THorolan\nend\nobject A: THorolan\nend\n", "already exists"},
      {"object Horolan9: THorolan\n  Caption\x1b[2J = 1\nend\n", "byte"},
      {"", "nothing to paste"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Says);
    const std::string before = Designer::FormText(Designed());
    const bool couldUndo = session->CanUndo();
    Type(std::string(1, CtrlZ) + CtrlY);  // the last step is the place, redone
    ASSERT_TRUE(Forms::Screen().SetClipboardText(c.Text));
    Type(std::string(1, CtrlV));
    EXPECT_THAT(designer->StatusText(), HasSubstr(c.Says));
    EXPECT_EQ(designer->StatusText().find('\x1b'), std::string::npos);
    EXPECT_EQ(Designer::FormText(Designed()), before);
    Type(std::string(1, CtrlZ));
    EXPECT_EQ(Designed().FindComponent("Horolan1"), nullptr) << "the paste was no step";
    Type(std::string(1, CtrlY));
    EXPECT_EQ(session->CanUndo(), couldUndo);
  }
}

// What one designer copied, another one (a form of its own) pastes.
TEST_F(DesignerEdit, ACopyPastesIntoAnotherForm) {
  Type("\r" + std::string(1, CtrlC));
  Type(std::string(1, CtrlS));
  const std::string other = path + ".other.dfm";
  std::remove(other.c_str());
  designer.reset();
  session = std::make_unique<Designer::TDesignSession>(EmptyForm(), other);
  designer = std::make_unique<Designer::TFormDesigner>(*session);
  designer->Show();
  Type(std::string(1, CtrlV));
  EXPECT_EQ(designer->StatusText(), "Horolan1 pasted");
  EXPECT_EQ(Designed().ComponentCount(), 1 + 0) << Designer::FormText(Designed());
  std::remove(other.c_str());
}

// The object list: the form and its components, the chosen one's row chosen; Enter or a click on
// a row chooses its component.
TEST_F(DesignerEdit, TheObjectListChoosesTheComponentClickedOrEntered) {
  Type("\r\r");
  EXPECT_EQ(
      designer->Objects().Lines(),
      (std::vector<std::string>{"Form1: TForm", "  Horolan1: THorolan", "  Horolan2: THorolan"}));
  Forms::TForm& list = designer->Objects().Form();
  auto& grid = *Find<Grids::TStringGrid>(list);
  EXPECT_EQ(grid.Row(), 2) << "Horolan2, placed last, is chosen";
  Type("\t\t\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &list);
  EXPECT_THAT(designer->HintText(), HasSubstr("Enter choose"));
  Press(EventLoop::vkUp);
  Press(EventLoop::vkUp);
  EXPECT_EQ(&session->Selected(), &Component("Horolan2")) << "going along chooses nothing yet";
  const Types::TRect firstRow = grid.CellRect(0, 1);
  Click(list, {grid.Left() + firstRow.Left + 2, grid.Top() + firstRow.Top + 2});
  EXPECT_EQ(&session->Selected(), &Component("Horolan1"));
  Press(EventLoop::vkUp);
  Type("\r");
  EXPECT_EQ(&session->Selected(), &Designed());
  Type(std::string(1, CtrlZ));  // the last placed taken back: gone from the list too
  EXPECT_EQ(designer->Objects().Lines().size(), 2u);
}

// The terminal's paste pastes onto the form as Ctrl-V does, from whichever window of the
// designer has the keys, with the same reader and its refusals; its letters and line ends are
// never keys. In the inspector's line editor it is typed in: its first line, no control byte.
TEST_F(DesignerEdit, TheTerminalsPastePastesAsCtrlVAndTypesIntoTheLineEditor) {
  Type("\r");  // Horolan1, the palette keeping the keys
  const std::string before = Designer::FormText(Designed());
  struct TCase {
    std::string Text;
    bool Whole;
    std::string Says;
  };
  const TCase refused[] = {
      {"\r\r?\x11q", true, "not pasted: the terminal's paste"},
      {"object Horolan9: THorolan\n  Caption\x1b[2J = 1\nend\n", true, "byte"},
      {"object Horolan9: THorolan\nend\n", false, "cut short"},
      {" \r\n", true, "nothing to paste: the terminal's paste is empty"},
  };
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.Says);
    Paste(c.Text, c.Whole);
    EXPECT_THAT(designer->StatusText(), HasSubstr(c.Says));
    EXPECT_EQ(designer->StatusText().find('\x1b'), std::string::npos);
    EXPECT_EQ(Designer::FormText(Designed()), before);
    EXPECT_FALSE(session->CanRedo()) << "no step was made";
  }
  EXPECT_EQ(Forms::Application().ActiveForm(), &Palette()) << "no key of the text was typed";

  Paste("object Horolan1: THorolan\r\n  Left = 40\r\n  Top = 30\r\nend\r\n");
  EXPECT_EQ(designer->StatusText(), "Horolan2 pasted");
  EXPECT_EQ(Component("Horolan2").Left(), 48);
  EXPECT_EQ(Component("Horolan2").Top(), 38);
  Type(std::string(1, CtrlZ));
  EXPECT_EQ(Designer::FormText(Designed()), before) << "one step";

  Type("\t\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Inspector());
  GoToRow("Hint");
  Type("\ra");
  ASSERT_TRUE(designer->Inspector().Editing());
  Paste("b\x1b[31mc\x7f\r\nsecond line");
  Paste("never typed", false);
  EXPECT_THAT(designer->StatusText(), HasSubstr("cut short"));
  EXPECT_EQ(Designer::FormText(Designed()), before) << "the editor took the paste";
  Type("\r");
  EXPECT_EQ(Value(), "ab[31mc");
  // Out of the editor, the inspector hands a paste to the form.
  Paste("object Horolan1: THorolan\nend\n");
  EXPECT_EQ(designer->StatusText(), "Horolan2 pasted");
}

// Shift+Enter and Space in the object list add the row's component to the chosen or take it out,
// as Shift+click does; elsewhere Shift+Enter is Enter.
TEST_F(DesignerEdit, ShiftEnterAndSpaceInTheObjectListAddToTheChosenOrTakeOut) {
  Type("\r\r\r");  // Horolan1 to Horolan3, the last chosen
  Type("\t\t\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &designer->Objects().Form());
  const auto chosen = [&] {
    std::vector<std::string> names;
    for (Classes::TComponent* component : session->Selection().Items())
      names.emplace_back(component->Name().View());
    std::sort(names.begin(), names.end());
    return names;
  };
  using Names = std::vector<std::string>;
  Press(EventLoop::vkUp);
  Press(EventLoop::vkReturn, EventLoop::ssShift);
  EXPECT_EQ(chosen(), (Names{"Horolan2", "Horolan3"}));
  Press(EventLoop::vkUp);
  Type(" ");
  EXPECT_EQ(chosen(), (Names{"Horolan1", "Horolan2", "Horolan3"}));
  Type(" ");
  EXPECT_EQ(chosen(), (Names{"Horolan2", "Horolan3"})) << "taken out again";
  Press(EventLoop::vkDown);
  Press(EventLoop::vkReturn, EventLoop::ssShift);
  EXPECT_EQ(chosen(), (Names{"Horolan3"}));
  Type("\r");
  EXPECT_EQ(chosen(), (Names{"Horolan2"})) << "Enter alone chooses only its row";
  Type("\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Palette());
  Press(EventLoop::vkReturn, EventLoop::ssShift);
  EXPECT_EQ(designer->StatusText(), "Horolan4 placed");
}

// Page Down and Page Up on the form go through the components in the form file's order, a
// panel's children right after it, so that the keys choose those inside panels too.
TEST_F(DesignerEdit, PageDownReachesTheComponentsInsideAPanelInTheFilesOrder) {
  const Designer::TLoadedPackage standard{HOROLAN_STANDARD_PACKAGE};
  std::ofstream(path, std::ios::binary) << "object Form1: TForm\n"
                                           "  Width = 320\n"
                                           "  Height = 160\n"
                                           "  object Panel1: TPanel\n"
                                           "    Width = 200\n"
                                           "    Height = 100\n"
                                           "    object Horolan1: THorolan\n"
                                           "    end\n"
                                           "    object Horolan2: THorolan\n"
                                           "      Top = 40\n"
                                           "    end\n"
                                           "  end\n"
                                           "  object Horolan3: THorolan\n"
                                           "    Top = 120\n"
                                           "  end\n"
                                           "end\n";
  Reopen();
  Forms::Application().SetActiveForm(&Designed());
  std::vector<std::string> down;
  for (int i = 0; i < 5; ++i) {
    Press(EventLoop::vkPageDown);
    down.emplace_back(session->Selected().Name().View());
  }
  EXPECT_THAT(down, testing::ElementsAre("Panel1", "Horolan1", "Horolan2", "Horolan3", "Panel1"));
  Press(EventLoop::vkPageUp);
  EXPECT_EQ(session->Selected().Name(), "Horolan3") << "back past the start to the last";
  Press(EventLoop::vkPageUp);
  Press(EventLoop::vkPageUp, EventLoop::ssShift);
  std::vector<std::string> chosen;
  for (Classes::TComponent* component : session->Selection().Items())
    chosen.emplace_back(component->Name().View());
  EXPECT_THAT(chosen, testing::ElementsAre("Horolan2", "Horolan1"))
      << "Shift adds the child before it to the chosen";
}

// Every chosen component's row is bold, whichever way it was chosen; Shift+click on a row adds its
// component to the chosen, or takes it out.
TEST_F(DesignerEdit, TheObjectListShowsEveryChosenComponentInBoldAndShiftClickAddsOne) {
  Type("\r\r\r");
  Forms::TForm& list = designer->Objects().Form();
  auto& grid = *Find<Grids::TStringGrid>(list);
  const auto bold = [&] {
    std::vector<int> rows;
    for (int row = 0; row < grid.RowCount(); ++row) {
      if (grid.RowStyle(row).Contains(Graphics::TFontStyle::fsBold))
        rows.push_back(row);
    }
    return rows;
  };
  const auto shiftClick = [&](int row) {
    const Types::TRect cell = grid.CellRect(0, row);
    const Types::TPoint at{grid.Left() + cell.Left + 2, grid.Top() + cell.Top + 2};
    for (auto action : {EventLoop::TMouseAction::Down, EventLoop::TMouseAction::Up})
      screen->Events().Mouse(
          list, {action, EventLoop::TMouseButton::mbLeft, EventLoop::ssShift, at.X, at.Y});
    clock.Advance(0ms);
  };
  EXPECT_EQ(bold(), std::vector<int>{3});
  // Chosen on the form: the list follows.
  session->Choose({&Component("Horolan1"), &Component("Horolan3")});
  clock.Advance(0ms);
  EXPECT_EQ(bold(), (std::vector<int>{1, 3}));
  EXPECT_EQ(grid.Row(), 1) << "the primary one's row";
  shiftClick(2);
  EXPECT_EQ(session->Selection().Items(),
            (std::vector<Classes::TComponent*>{&Component("Horolan1"), &Component("Horolan3"),
                                               &Component("Horolan2")}));
  EXPECT_EQ(bold(), (std::vector<int>{1, 2, 3}));
  shiftClick(1);
  EXPECT_EQ(bold(), (std::vector<int>{2, 3}));
  // Shift+click on the form's row chooses nothing more; nothing chosen makes the form bold.
  shiftClick(0);
  EXPECT_EQ(bold(), (std::vector<int>{2, 3}));
  session->Select(&Designed());
  clock.Advance(0ms);
  EXPECT_EQ(bold(), std::vector<int>{0});
}

// Letters typed on the inspector's rows show only the properties whose name holds them, the case
// aside; Backspace takes the last back and Esc all of them; the title shows the filter.
TEST_F(DesignerEdit, LettersTypedInTheInspectorFilterItsRows) {
  Type("\r\t\t");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Inspector());
  const std::vector<std::string> all = designer->Inspector().RowPaths();
  struct TCase {
    std::string Keys;
    std::vector<std::string> Rows;  // empty: every row
    std::string Caption;
  };
  const std::string backspace(1, '\x7f');
  const TCase cases[] = {
      {"TOP", {"Top"}, "Object Inspector: TOP"},
      {"fmt", {"DateFmtUK", "TimeFmt24hr"}, "Object Inspector: fmt"},
      {"fmtx", {}, "Object Inspector: fmtx"},
      {"fmtx" + backspace, {"DateFmtUK", "TimeFmt24hr"}, "Object Inspector: fmt"},
      {"w" + backspace, all, "Object Inspector"},
      {"hei\x1b", all, "Object Inspector"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Keys);
    Type(c.Keys);
    std::vector<std::string> rows = designer->Inspector().RowPaths();
    EXPECT_EQ(rows, c.Rows);
    EXPECT_EQ(Inspector().Caption(), c.Caption);
    EXPECT_FALSE(designer->Inspector().Editing());
    Type("\x1b");
  }
  // Enter edits the row the filter left chosen; a digit still starts the line editor.
  Type("left\r");
  ASSERT_TRUE(designer->Inspector().Editing());
  Type(backspace + "24\r");
  EXPECT_EQ(Component("Horolan1").Left(), 24);
  Type("\x1b");
  EXPECT_EQ(designer->Inspector().RowPaths(), all);
}

// A terminal too small for the palette, the form and the inspector says how large it must be
// instead of drawing them over each other, and Ctrl-Q still quits.
// Last of the file: the application quits and stays so for the rest of the process.
TEST_F(DesignerEdit, ATerminalTooSmallSaysHowLargeItMustBeAndCtrlQQuits) {
  if (Forms::Application().Terminated())
    GTEST_SKIP() << "an earlier test of this process quit the application";
  Type("\r");  // Horolan1 placed: a change not saved
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int tty = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(tty, 0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  winsize size{};
  size.ws_col = 40;
  size.ws_row = 12;
  ASSERT_EQ(ioctl(tty, TIOCSWINSZ, &size), 0);
  setenv("TERM", "xterm", 1);
  auto backend = std::make_unique<Backends::TTerminalBackend>(tty, tty);
  Backends::TTerminalBackend& terminal = *backend;
  Forms::Application().SetBackend(std::move(backend));
  screen = nullptr;  // gone with the headless backend
  const auto drain = [&] {
    char bytes[4096];
    while (read(master, bytes, sizeof bytes) > 0) {
    }
  };
  designer->Layout();
  clock.Advance(0ms);
  drain();
  ASSERT_TRUE(designer->TooSmall().Showing());
  EXPECT_FALSE(Palette().Showing());
  EXPECT_FALSE(Designed().Showing());
  EXPECT_FALSE(Inspector().Showing());
  std::string said;
  for (const std::string& line : designer->TooSmall().Lines()) said += line + " ";
  // The terminal less its status line: 40 x 11.
  EXPECT_THAT(said,
              HasSubstr("needs a screen of at least 80 x 23 characters; this one is 40 x 11"));
  std::string shown;
  for (int row = 0; row < terminal.Rows(); ++row) shown += terminal.RowText(row) + "\n";
  EXPECT_THAT(shown, HasSubstr(designer->TooSmall().Lines().front())) << shown;
  EXPECT_LE(terminal.Columns(), 40) << shown;
  // Keys other than Ctrl-Q do nothing here; Ctrl-Q quits.
  ASSERT_EQ(write(master, "\t\r", 2), 2);
  terminal.Wait(std::nullopt);
  clock.Advance(0ms);
  drain();
  EXPECT_FALSE(Forms::Application().Terminated());
  EXPECT_EQ(Forms::Application().ActiveForm(), &designer->TooSmall().Form());
  // The first asks, since a change is not saved, on the notice; the second quits.
  const auto quit = [&] {
    ASSERT_EQ(write(master, "\x11", 1), 1);
    terminal.Wait(std::nullopt);
    clock.Advance(0ms);
    drain();
  };
  quit();
  EXPECT_FALSE(Forms::Application().Terminated());
  said.clear();
  for (const std::string& line : designer->TooSmall().Lines()) said += line + " ";
  EXPECT_THAT(said, HasSubstr("Ctrl-Q again quits without saving"));
  quit();
  EXPECT_TRUE(Forms::Application().Terminated());
  Testing::UseHeadlessScreen();
  close(tty);
  close(master);
}

}  // namespace
// In a window the default grid of 8 pixels shows on the form and keeps what the mouse and the
// arrows do to its steps: a click places at the grid point at or before it, a drag lands the
// control on the grid point nearest, Alt lets it go anywhere, an arrow steps by the grid and
// Ctrl+arrow by a pixel. A grid of 1 shows none and lets them go anywhere.
TEST_F(DesignerEdit, TheGridKeepsPlacingDragsAndArrowsToItsSteps) {
  EXPECT_EQ(Designed().DesignGrid(), (Types::TSize{8, 8}));
  Type("\r");
  Click(Palette(), Middle(*Find<Buttons::TSpeedButton>(Palette())));
  Click(Designed(), {101, 61});
  Controls::TControl& second = Component("Horolan2");
  const auto at = [&] { return Types::TPoint{second.Left(), second.Top()}; };
  EXPECT_EQ(at(), (Types::TPoint{96, 56}));
  for (int i = 0; i < 3 && Forms::Application().ActiveForm() != &Designed(); ++i)
    Press(EventLoop::vkTab);
  ASSERT_EQ(Forms::Application().ActiveForm(), &Designed());

  const auto drag = [&](Types::TPoint by, EventLoop::TShiftState shift) {
    const Types::TPoint grip = Middle(second);
    Mouse(Designed(), EventLoop::TMouseAction::Down, grip);
    Mouse(Designed(), EventLoop::TMouseAction::Move, {grip.X + by.X, grip.Y + by.Y}, shift);
    Mouse(Designed(), EventLoop::TMouseAction::Up, {grip.X + by.X, grip.Y + by.Y}, shift);
  };
  drag({13, 3}, 0);
  EXPECT_EQ(at(), (Types::TPoint{112, 56})) << "109, 59 to the nearest grid point";
  drag({13, 3}, EventLoop::ssAlt);
  EXPECT_EQ(at(), (Types::TPoint{125, 59})) << "Alt: free";
  Press(EventLoop::vkRight);
  EXPECT_EQ(at(), (Types::TPoint{133, 59}));
  Press(EventLoop::vkRight, EventLoop::ssCtrl);
  Press(EventLoop::vkUp, EventLoop::ssCtrl);
  EXPECT_EQ(at(), (Types::TPoint{134, 58}));

  designer->SetGridSize(1);
  EXPECT_EQ(Designed().DesignGrid(), (Types::TSize{0, 0}));
  drag({3, 3}, 0);
  EXPECT_EQ(at(), (Types::TPoint{137, 61}));
  Press(EventLoop::vkLeft);
  EXPECT_EQ(at(), (Types::TPoint{136, 61}));
}

// On a terminal a place is on the grid only where a cell's edge meets a grid point: each way the
// step is the least multiple of the cell (8 x 16) that the grid divides, which the arrows step
// by and the mouse keeps to. The grid shows, as a faint dot at each of its points on the form's
// ground, only once its step spans more than a cell both ways; at the default 8 the form shows
// as plainly as ever.
TEST_F(DesignerEdit, OnTheTerminalTheGridKeepsToCellsEdgesAndShowsWhereItSpansCells) {
  Type("\r\r");  // Horolan1 and Horolan2 placed, Horolan2 chosen
  session->SetProperty(Component("Horolan1"), "Left", "24");
  session->SetProperty(Component("Horolan1"), "Top", "96");
  TPipe input;
  TPipe output;
  Backends::TTerminalBackend& terminal = UseTerminal(input, output);
  const auto send = [&](std::string_view keys) {
    input.Write(keys);
    terminal.Wait(std::nullopt);
    clock.Advance(0ms);
    output.Drain();
  };
  send("\x1b[Z\x1b[Z\x1b[Z");
  ASSERT_EQ(Forms::Application().ActiveForm(), &Designed());
  Controls::TControl& placed = Component("Horolan2");
  const auto at = [&] { return Types::TPoint{placed.Left(), placed.Top()}; };
  // The screen cell of the form's client cell (column, row), past the frame's border.
  const auto cell = [&](int column, int row) {
    const Types::TPoint place = Designed().ScreenPlace();
    return terminal.CellAt(place.X / Backends::CellWidthPx + 1 + column,
                           place.Y / Backends::CellHeightPx + 1 + row);
  };
  const auto mouse = [&](int button, int column, int row, char end) {
    const Types::TPoint place = Designed().ScreenPlace();
    send("\x1b[<" + std::to_string(button) + ";" +
         std::to_string(place.X / Backends::CellWidthPx + 2 + column) + ";" +
         std::to_string(place.Y / Backends::CellHeightPx + 2 + row) + end);
  };
  struct TCase {
    int Grid;
    Types::TPoint Step;  // of an arrow right and an arrow down
    Types::TSize Shown;
  };
  const TCase cases[] = {
      {8, {8, 16}, {0, 0}},      // a cell each way: no dots
      {1, {8, 16}, {0, 0}},      // anywhere: by the cell
      {16, {16, 16}, {0, 0}},    // two cells across, one down: a dot in every row would not read
      {12, {24, 48}, {24, 48}},  // three cells each way, where 12 and the cell meet
      {32, {32, 32}, {32, 32}},  // four cells across, two down
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Grid);
    designer->SetGridSize(c.Grid);
    session->SetProperty(placed, "Left", "0");
    session->SetProperty(placed, "Top", "0");
    send("\x1b[C\x1b[B");
    EXPECT_EQ(at(), c.Step);
    EXPECT_EQ(Designed().DesignGrid(), c.Shown);
  }
  // At 32, a drag of three cells across and three rows down lands on the grid point nearest,
  // (32, 64): not on (24, 48), though Horolan1's left edge is at 24.
  session->SetProperty(placed, "Left", "0");
  session->SetProperty(placed, "Top", "0");
  mouse(0, 1, 0, 'M');
  mouse(32, 4, 3, 'M');
  mouse(0, 4, 3, 'm');
  EXPECT_EQ(at(), (Types::TPoint{32, 64}));
  // The dots stand at the grid points on the form's ground: every fourth column of every other
  // row, from the corner; Horolan2 at (32, 64) covers the one at its own corner.
  const std::u32string dots = U"\u00B7.";
  EXPECT_NE(dots.find(cell(0, 0).Glyph), std::u32string::npos);
  EXPECT_NE(dots.find(cell(8, 2).Glyph), std::u32string::npos);
  EXPECT_EQ(cell(1, 0).Glyph, U' ');
  EXPECT_EQ(cell(0, 1).Glyph, U' ');
  EXPECT_EQ(dots.find(cell(4, 4).Glyph), std::u32string::npos) << "over the label";
  EXPECT_NE(cell(0, 0).Color, -1) << "in the faint colour of a shadow";
  designer->SetGridSize(8);
  clock.Advance(0ms);
  EXPECT_EQ(cell(0, 0).Glyph, U' ') << "at the default, none";
  Testing::UseHeadlessScreen();
}

// The guide lines on the form: the marks one pixel thin, as the marks of what is chosen never are.
std::vector<Types::TRect> GuidesOn(const Forms::TForm& form) {
  std::vector<Types::TRect> guides;
  for (const Controls::TControl* control : form.Controls()) {
    if (control->ClassType().ClassName == "TSelectionMark" &&
        (control->Width() == 1 || control->Height() == 1))
      guides.push_back(control->BoundsRect());
  }
  return guides;
}

// A drag that brings an edge or a centre within a few pixels of another component's or the
// form's is pulled onto it and shows the guide across the form there until the button comes up;
// farther away, or with Alt, the drag goes where the mouse takes it. The labels are 138 x 13,
// Horolan2 (dragged) at (60, 50), the form 320 x 160 inside.
TEST_F(DesignerChoice, ADragNearAnotherLineSnapsToItAndShowsTheGuide) {
  struct TCase {
    const char* What;
    Types::TPoint By;  // the mouse's way from the middle of Horolan2
    EventLoop::TShiftState Shift;
    Types::TPoint Lands;
    std::vector<Types::TRect> Guides;
  };
  const TCase cases[] = {
      {"the left edge near Horolan1's", {-47, 0}, 0, {10, 50}, {{10, 0, 11, 160}}},
      {"the centre near the form's", {29, 0}, 0, {91, 50}, {{160, 0, 161, 160}}},
      {"the top near the form's top edge", {0, -47}, 0, {60, 0}, {{0, 0, 320, 1}}},
      {"both ways at once", {-48, 48}, 0, {10, 100}, {{10, 0, 11, 160}, {0, 100, 320, 101}}},
      {"too far", {-44, 0}, 0, {16, 50}, {}},
      {"near but with Alt", {-47, 0}, EventLoop::ssAlt, {13, 50}, {}},
  };
  for (const TCase& c : cases) {
    const Types::TPoint grip = Middle(Label(1));
    Mouse(Designed(), EventLoop::TMouseAction::Down, grip);
    Mouse(Designed(), EventLoop::TMouseAction::Move, {grip.X + c.By.X, grip.Y + c.By.Y}, c.Shift);
    EXPECT_EQ((Types::TPoint{Label(1).Left(), Label(1).Top()}), c.Lands) << c.What;
    EXPECT_THAT(GuidesOn(Designed()), testing::UnorderedElementsAreArray(c.Guides)) << c.What;
    Mouse(Designed(), EventLoop::TMouseAction::Up, {grip.X + c.By.X, grip.Y + c.By.Y}, c.Shift);
    EXPECT_EQ((Types::TPoint{Label(1).Left(), Label(1).Top()}), c.Lands) << c.What;
    EXPECT_THAT(GuidesOn(Designed()), testing::IsEmpty()) << c.What << ": gone after the drag";
    EXPECT_EQ(Undos(), 1) << c.What;
  }
}

// The arrows show the guide while the place they reached lines up exactly with another, and the
// next key that leaves it, or another key, takes it away.
TEST_F(DesignerChoice, ArrowsShowTheGuideWhileThePlaceLinesUp) {
  session->SetProperty(Label(1), "Left", "12");
  Click(Designed(), Middle(Label(1)));
  Press(EventLoop::vkLeft);
  EXPECT_THAT(GuidesOn(Designed()), testing::IsEmpty()) << "at 11";
  Press(EventLoop::vkLeft);
  EXPECT_THAT(GuidesOn(Designed()), testing::ElementsAre(Types::TRect{10, 0, 11, 160}));
  Press(EventLoop::vkLeft);
  EXPECT_THAT(GuidesOn(Designed()), testing::IsEmpty()) << "at 9";
  Press(EventLoop::vkRight);
  EXPECT_THAT(GuidesOn(Designed()), testing::ElementsAre(Types::TRect{10, 0, 11, 160}));
  Type("\x1b");
  EXPECT_THAT(GuidesOn(Designed()), testing::IsEmpty()) << "after Esc";
}

// The text of a dragged label lines up with the text of a taller one: Horolan1 in a font 60
// high (at the top 10, 62 high, its text standing on row 59), Horolan2 (dragged from the top
// 50, its text on its row 10). Its baseline within a few pixels of Horolan1's pulls it to the
// top 49, where no edge or centre of either lines up, with the guide on row 59 while the button
// is down; five pixels off, above or below, the drag goes where the mouse takes it.
TEST_F(DesignerChoice, ADragBringingTheTextNearAnothersTextLinesTheBaselinesUp) {
  session->SetProperty(Label(0), "Font.Height", "-60");
  ASSERT_EQ(Label(0).TextBaseline(), 49);
  ASSERT_EQ(Label(1).TextBaseline(), 10);
  ASSERT_EQ(Label(0).Height(), 62);
  struct TCase {
    const char* What;
    int Top;  // where the mouse takes Horolan2's top
    int Lands;
    std::vector<Types::TRect> Guides;
  };
  const TCase cases[] = {
      {"two above", 47, 49, {{0, 59, 320, 60}}},
      {"three below", 52, 49, {{0, 59, 320, 60}}},
      {"five above: too far", 44, 44, {}},
      {"five below: too far", 54, 54, {}},
  };
  for (const TCase& c : cases) {
    session->SetProperty(Label(1), "Top", "50");
    const Types::TPoint grip = Middle(Label(1));
    const Types::TPoint to{grip.X, grip.Y + c.Top - 50};
    Mouse(Designed(), EventLoop::TMouseAction::Down, grip);
    Mouse(Designed(), EventLoop::TMouseAction::Move, to);
    EXPECT_EQ(Label(1).Top(), c.Lands) << c.What;
    EXPECT_THAT(GuidesOn(Designed()), testing::ElementsAreArray(c.Guides)) << c.What;
    Mouse(Designed(), EventLoop::TMouseAction::Up, to);
    EXPECT_EQ(Label(1).Top(), c.Lands) << c.What;
    EXPECT_THAT(GuidesOn(Designed()), testing::IsEmpty()) << c.What << ": gone after the drag";
  }
}
