#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "FormStore.hpp"
#include "LoadedPackage.hpp"
#include "designer/FormDesigner.hpp"
#include "vcl/Buttons.hpp"
#include "vcl/Grids.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

constexpr char CtrlQ = '\x11';
constexpr char CtrlS = '\x13';
constexpr char CtrlY = '\x19';
constexpr char CtrlZ = '\x1a';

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
    designer.reset();
    session.reset();
    std::remove(path.c_str());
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
  void Mouse(Forms::TForm& form, EventLoop::TMouseAction action, Types::TPoint at) {
    screen->Events().Mouse(form, {action, EventLoop::TMouseButton::mbLeft, 0, at.X, at.Y});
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

  Testing::TManualClock clock{At(14, 7)};
  Designer::TLoadedPackage package{HOROLAN_PACKAGE};
  const std::string path =
      testing::TempDir() + "designer-edit-" + std::to_string(getpid()) + ".dfm";
  Backends::THeadlessBackend* screen = nullptr;
  std::unique_ptr<Designer::TDesignSession> session;
  std::unique_ptr<Designer::TFormDesigner> designer;
};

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
  Type("x\r");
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
  // Another writer's text since is kept: the save is refused, and says why.
  const std::string other = SavedFile() + "\n";
  std::ofstream(path) << other;
  Type("\r");
  Type(std::string(1, CtrlS));
  EXPECT_TRUE(session->Modified());
  EXPECT_THAT(designer->StatusText(), HasSubstr("changed on disk"));
  EXPECT_EQ(SavedFile(), other);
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

}  // namespace
