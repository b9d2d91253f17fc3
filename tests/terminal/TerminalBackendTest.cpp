#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ClockFixtures.hpp"
#include "Dib.hpp"
#include "Horlan.hpp"
#include "Pipe.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Grids.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

namespace {

// A form 320 x 96 pixels (40 x 6 cells) holding a clock at (16, 32) and a fixed label at
// (160, 64), drawn by a terminal backend into a pipe.
class TerminalBackend : public testing::Test {
 protected:
  TerminalBackend() {
    unsetenv("NO_COLOR");
    setenv("TERM", "xterm", 1);
    unsetenv("COLORTERM");
    form.SetCaption("Clock");
    form.SetBounds(0, 0, 320, 96);
    clockLabel = new Horlan::THorolan(&form);
    clockLabel->SetName("Clock1");
    clockLabel->SetBounds(16, 32, 10, 10);
    clockLabel->SetParent(&form);
    fixed = new TFixedLabel(&form);
    fixed->SetName("Fixed1");
    fixed->SetText("Static");
    fixed->SetBounds(160, 64, 10, 10);
    fixed->SetParent(&form);
  }
  ~TerminalBackend() override { Testing::UseHeadlessScreen(); }

  Backends::TTerminalBackend& Install() {
    auto backend = std::make_unique<Backends::TTerminalBackend>(input.ReadEnd, output.WriteEnd);
    Backends::TTerminalBackend& installed = *backend;
    app.SetBackend(std::move(backend));
    return installed;
  }

  Backends::TTerminalBackend& ShowSettled() {
    Backends::TTerminalBackend& terminal = Install();
    form.Show();
    clock.Advance(0ms);
    return terminal;
  }

  Testing::TManualClock clock{At(14, 7)};
  Forms::TApplication& app = Forms::Application();
  TPipe input;
  TPipe output;
  Forms::TForm form{nullptr};
  Horlan::THorolan* clockLabel = nullptr;
  TFixedLabel* fixed = nullptr;
};

TEST_F(TerminalBackend, DrawsTheFrameWithTheCaptionAndEachControlAtItsCells) {
  Backends::TTerminalBackend& terminal = ShowSettled();
  ASSERT_EQ(terminal.Columns(), 42);
  ASSERT_EQ(terminal.Rows(), 8);
  EXPECT_EQ(terminal.RowText(0), "+ Clock ---------------------------------+");
  // (16, 32) is client cell (2, 2), one further in for the border.
  EXPECT_EQ(terminal.RowText(3), "|  5 March, 2027  02:07 pm               |");
  EXPECT_EQ(terminal.RowText(5), "|                    Static              |");
  EXPECT_EQ(terminal.RowText(7), "+----------------------------------------+");
  const std::string written = output.Drain();
  EXPECT_THAT(written, HasSubstr("5 March, 2027  02:07 pm"));
  EXPECT_THAT(written, HasSubstr("Static"));
}

// Text from a form may hold anything: every control character shows as a visible symbol in its
// one cell, so the frame keeps its length and the terminal gets no sequence of the form's.
TEST_F(TerminalBackend, ControlCharactersInTheFormsTextShowAndNeverReachTheTerminal) {
  setenv("LC_ALL", "C.UTF-8", 1);
  form.SetCaption("T\x1b]0;PWNED\x07");
  fixed->SetText(
      "a\x1b[2J\x9b"
      "1m\x81\x7f");
  Backends::TTerminalBackend& terminal = ShowSettled();
  unsetenv("LC_ALL");
  EXPECT_EQ(terminal.RowText(0), "+ T\u241B]0;PWNED\u2407 ---------------------------+");
  EXPECT_EQ(terminal.RowText(5), "|                    a\u241B[2J\u203A1m\uFFFD\u2421          |");
  const std::string written = output.Drain();
  for (const std::string_view raw : {"\x07", "\x1b]", "\x1b[2Ja", "\xc2\x9b", "\x81", "\x7f"})
    EXPECT_THAT(written, Not(HasSubstr(raw))) << testing::PrintToString(raw);
}

constexpr std::uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF;

// A control that shows a picture over its whole client area.
class TPictureControl : public Controls::TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  std::unique_ptr<Graphics::TBitmap> Picture;

 protected:
  void Paint() override { Canvas()->StretchDraw(GetClientRect(), *Picture); }
};

// Two pixels to a cell, one above the other: the upper half block in the upper one's colour over
// the lower one's, as near as the terminal shows colour.
TEST(HalfBlockPicture, ShowsTwoPixelsToACellInTheTerminalsColours) {
  const auto picture = Picture({{Red, Green}, {Blue, White}});
  struct TCase {
    Backends::TTerminalColors colors;
    bool utf8;
    std::string text;
  };
  const TCase cases[] = {
      {Backends::TTerminalColors::TrueColor, true,
       "\x1b[0;38;2;255;0;0;48;2;0;0;255m\u2580\x1b[0;38;2;0;255;0;48;2;255;255;255m\u2580"
       "\x1b[0m\n"},
      {Backends::TTerminalColors::Palette256, true,
       "\x1b[0;38;5;196;48;5;21m\u2580\x1b[0;38;5;46;48;5;231m\u2580\x1b[0m\n"},
      {Backends::TTerminalColors::Basic, true, "\x1b[0;91;104m\u2580\x1b[0;92;107m\u2580\x1b[0m\n"},
      // Without colour the blocks mark the dark pixels; without UTF-8, a plain mark.
      {Backends::TTerminalColors::None, true, "\u2588 \n"},
      {Backends::TTerminalColors::None, false, "# \n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(Backends::HalfBlockPicture(*picture, 2, 1, c.colors, c.utf8), c.text);
  }
}

// A picture shown smaller than it is keeps every colour it has where there are cells enough:
// the clock's one red pixel of a hand and its black dot stay, on its white ground.
TEST(HalfBlockPicture, APictureShownSmallerKeepsEachOfItsColours) {
  std::vector<std::vector<std::uint32_t>> rows(24, std::vector<std::uint32_t>(24, White));
  rows[9][13] = Red;
  rows[17][5] = rows[17][6] = 0x000000;
  const auto picture = Picture(rows);
  struct TSize {
    int Columns, Rows;
  };
  for (const TSize size : {TSize{24, 12}, TSize{12, 6}, TSize{6, 3}, TSize{3, 2}}) {
    SCOPED_TRACE(std::to_string(size.Columns) + " x " + std::to_string(size.Rows));
    const std::string shown = Backends::HalfBlockPicture(
        *picture, size.Columns, size.Rows, Backends::TTerminalColors::TrueColor, true);
    for (const std::string colour : {";2;255;0;0[;m]", ";2;0;0;0[;m]", ";2;255;255;255[;m]"})
      EXPECT_THAT(shown, testing::ContainsRegex(colour));
  }
}

TEST_F(TerminalBackend, APictureFillsTheCellsOfItsControl) {
  // The locale that matters most says UTF-8, for this test alone.
  const char* locale = std::getenv("LC_ALL");
  const std::string savedLocale = locale ? locale : "";
  struct TRestore {
    const std::string& Locale;
    bool Had;
    ~TRestore() {
      unsetenv("COLORTERM");
      Had ? setenv("LC_ALL", Locale.c_str(), 1) : unsetenv("LC_ALL");
    }
  } restore{savedLocale, locale != nullptr};
  setenv("COLORTERM", "truecolor", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  auto* shown = new TPictureControl(&form);
  shown->Picture = Picture({{Red, Green}, {Blue, White}});
  shown->SetBounds(8, 16, 16, 16);  // client cells (1, 1) and (2, 1)
  shown->SetParent(&form);
  Backends::TTerminalBackend& terminal = ShowSettled();
  const Backends::TTerminalBackend::TCell& left = terminal.CellAt(2, 2);
  EXPECT_EQ(left.Glyph, U'\u2580');
  EXPECT_EQ(left.Color, static_cast<std::int32_t>(Red));
  EXPECT_EQ(left.Background, static_cast<std::int32_t>(Blue));
  EXPECT_EQ(terminal.CellAt(3, 2).Background, static_cast<std::int32_t>(White));
  EXPECT_THAT(output.Drain(), HasSubstr("48;2;0;0;255m\xE2\x96\x80"));
}

TEST_F(TerminalBackend, ATickWritesOnlyTheCellsThatChanged) {
  ShowSettled();
  output.Drain();
  clock.Advance(60s);
  const std::string written = output.Drain();
  // 02:07 became 02:08: one cell, at row 4 column 26 of the terminal.
  EXPECT_THAT(written, HasSubstr("\x1b[4;23H"));
  EXPECT_THAT(written, HasSubstr("8"));
  EXPECT_THAT(written, Not(HasSubstr("Static")));
  EXPECT_THAT(written, Not(HasSubstr("March")));
  EXPECT_THAT(written, Not(HasSubstr("Clock")));
}

TEST_F(TerminalBackend, AShorterTextLeavesNoOldCellsBehind) {
  Backends::TTerminalBackend& terminal = ShowSettled();
  clockLabel->SetShowDate(false);
  clock.Advance(0ms);
  EXPECT_EQ(terminal.RowText(3), "|  02:07 pm                              |");
}

TEST_F(TerminalBackend, AHiddenControlLeavesItsCellsBlank) {
  Backends::TTerminalBackend& terminal = ShowSettled();
  fixed->SetVisible(false);
  clock.Advance(0ms);
  EXPECT_EQ(terminal.RowText(5), "|                                        |");
  fixed->SetVisible(true);
  clock.Advance(0ms);
  EXPECT_EQ(terminal.RowText(5), "|                    Static              |");
}

TEST_F(TerminalBackend, TextOutsideTheControlOrTheFormIsCut) {
  form.SetBounds(0, 0, 120, 96);  // 15 cells: the clock's text runs past the edge
  fixed->SetAutoSize(false);
  fixed->SetBounds(0, 64, 24, 16);  // 3 cells for 6 letters
  Backends::TTerminalBackend& terminal = ShowSettled();
  EXPECT_EQ(terminal.RowText(0), "+ Clock --------+");
  EXPECT_EQ(terminal.RowText(3), "|  5 March, 2027|");
  EXPECT_EQ(terminal.RowText(5), "|Sta            |");
}

TEST_F(TerminalBackend, TextTakesItsFontsColourAsFarAsTheTerminalShowsColour) {
  struct TCase {
    const char* term;
    const char* colorTerm;
    bool noColor;
    const char* expected;     // the red text on the form's face, as this terminal is told it
    std::int32_t windowText;  // the colour of the clock's text, in the window text colour
  };
  // As many colours as the terminal's entry says: xterm has eight, vt100 none. A text with a
  // colour of its own puts the form in its real colours where the terminal shows colour: the
  // face (silver) under every text, the window text black.
  const TCase cases[] = {
      {"xterm", "truecolor", false, ";38;2;255;0;0;48;2;192;192;192m", 0x000000},
      {"xterm-256color", nullptr, false, ";38;5;196;48;5;188m", 0x000000},
      {"xterm", nullptr, false, ";31;47m", 0x000000},
      {"vt100", nullptr, false, "m", -1},
  };
  fixed->Font()->SetColor(Graphics::clRed);
  fixed->Font()->SetStyle({Graphics::TFontStyle::fsBold});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.expected);
    setenv("TERM", c.term, 1);
    if (c.colorTerm) {
      setenv("COLORTERM", c.colorTerm, 1);
    } else {
      unsetenv("COLORTERM");
    }
    Backends::TTerminalBackend& terminal = ShowSettled();
    EXPECT_EQ(terminal.CellAt(21, 5).Color, 0xFF0000);
    EXPECT_EQ(terminal.CellAt(3, 3).Color, c.windowText);
    const std::string written = output.Drain();
    EXPECT_THAT(written, HasSubstr(std::string("\x1b[0;1") + c.expected + "Static"));
    form.Hide();
  }
  setenv("NO_COLOR", "1", 1);
  // A fill shows in reverse where there is no colour to show it in.
  fixed->SetColor(Graphics::clHighlight);
  ShowSettled();
  const std::string written = output.Drain();
  EXPECT_THAT(written, HasSubstr("\x1b[0;1;7mStatic"));
  EXPECT_THAT(written, Not(HasSubstr("38;")));
}

// While every text is in the window text colour the terminal's own colours stand for the form's;
// a label in black (invisible on a dark terminal in those) puts the form on its real face.
TEST_F(TerminalBackend, ALabelsOwnColourShowsOnTheFormsRealFace) {
  setenv("COLORTERM", "truecolor", 1);
  Backends::TTerminalBackend& terminal = ShowSettled();
  EXPECT_EQ(terminal.CellAt(21, 5).Color, -1);
  EXPECT_EQ(terminal.CellAt(21, 5).Background, -1);
  EXPECT_EQ(terminal.CellAt(30, 1).Background, -1);
  fixed->Font()->SetColor(Graphics::clBlack);
  clock.Advance(0ms);
  const std::int32_t face = 0xC0C0C0;  // clBtnFace
  EXPECT_EQ(terminal.CellAt(21, 5).Color, 0x000000);
  EXPECT_EQ(terminal.CellAt(21, 5).Background, face);
  EXPECT_EQ(terminal.CellAt(3, 3).Color, 0x000000);    // the clock, in window text
  EXPECT_EQ(terminal.CellAt(30, 1).Background, face);  // the form's ground
  unsetenv("COLORTERM");
}

// The screen is cleared and the cursor placed in the terminal's own sequences, without the
// delays an old terminal's entry asks for.
// The moves too are the terminal's own: put together from what terminfo gave for one where cup
// takes decimal numbers, formatted by terminfo each time where it does not (vt52's characters).
TEST_F(TerminalBackend, WritesTheTerminalsOwnSequences) {
  struct TCase {
    const char* term;
    const char* clear;
    const char* clockRow;     // the move to the clock's row, written whole in one frame
    const char* changedCell;  // the move to the first cell of the fixed label that changes
  };
  const TCase cases[] = {
      {"xterm", "\x1b[H\x1b[2J", "\x1b[4;1H", "\x1b[6;25H"},
      {"screen", "\x1b[H\x1b[J", "\x1b[4;1H", "\x1b[6;25H"},
      {"vt100", "\x1b[H\x1b[J", "\x1b[4;1H", "\x1b[6;25H"},
      {"vt52", "\x1bH\x1bJ", "\x1bY# ", "\x1bY%8"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.term);
    setenv("TERM", c.term, 1);
    ShowSettled();
    const std::string written = output.Drain();
    EXPECT_THAT(written, HasSubstr(c.clear));
    EXPECT_THAT(written, HasSubstr(c.clockRow));
    EXPECT_THAT(written, Not(HasSubstr("$<")));
    fixed->SetText("Stable");
    app.ServePaints();
    EXPECT_THAT(output.Drain(), HasSubstr(c.changedCell));
    fixed->SetText("Static");
    form.Hide();
  }
}

// A grid's changed cell is drawn with its row alone: the cells of the other rows stay as they
// were drawn, and only the changed ones are written.
TEST_F(TerminalBackend, AGridsChangedCellLeavesItsOtherRowsAsTheyWere) {
  auto* grid = new Grids::TStringGrid(&form);
  grid->SetBounds(0, 0, 160, 32);  // two rows in sight
  grid->SetColWidth(0, 64);
  grid->SetRowCount(3);
  for (int row = 0; row < 3; ++row) {
    grid->SetCell(0, row, System::AnsiString("Name" + std::to_string(row)));
    grid->SetCell(1, row, System::AnsiString("value" + std::to_string(row)));
  }
  grid->SetParent(&form);
  Backends::TTerminalBackend& terminal = ShowSettled();
  output.Drain();
  grid->SetCell(1, 1, "other");
  grid->SetCell(1, 2, "out of sight");
  app.ServePaints();
  EXPECT_EQ(terminal.RowText(1), "|Name0   value0                          |");
  EXPECT_EQ(terminal.RowText(2), "|Name1   other                           |");
  EXPECT_EQ(output.Drain().find("Name"), std::string::npos);
  // The screen laid again from every control's last drawing shows the same.
  Forms::TForm other{nullptr};
  other.SetBounds(0, 0, 80, 32);
  other.PlaceOnScreen({400, 0});
  other.Show();
  app.SetActiveForm(&other);
  app.ServePaints();
  app.SetActiveForm(&form);
  app.ServePaints();
  EXPECT_EQ(terminal.RowText(1).substr(0, 42), "|Name0   value0                          |");
  EXPECT_EQ(terminal.RowText(2).substr(0, 42), "|Name1   other                           |");
  other.Hide();
  grid->SetRow(1);  // the chosen row moves: all of it drawn again
  grid->SetCell(0, 0, "First");
  app.ServePaints();
  EXPECT_EQ(terminal.RowText(1), "|First   value0                          |");
  EXPECT_EQ(terminal.RowText(2), "|Name1   other                           |");
}

// Without an entry that places the cursor there is no drawing: the backend refuses before it
// touches the terminal.
TEST_F(TerminalBackend, ATerminalThatCannotPlaceItsCursorIsRefused) {
  for (const char* term : {"dumb", "", "no-such-terminal", "../../etc/passwd"}) {
    SCOPED_TRACE(term);
    setenv("TERM", term, 1);
    EXPECT_THROW(Backends::TTerminalBackend(input.ReadEnd, output.WriteEnd),
                 System::EInvalidOperation);
    EXPECT_EQ(output.Drain(), "");
  }
  unsetenv("TERM");
  EXPECT_THROW(Backends::TTerminalBackend(input.ReadEnd, output.WriteEnd),
               System::EInvalidOperation);
}

TEST_F(TerminalBackend, KeysAreReadAndKeySequencesSkipped) {
  struct TCase {
    std::string_view bytes;
    std::string keys;
  };
  const TCase cases[] = {
      {"h", "h"},         {"dtu", "dtu"}, {"\x1b", "\x1b"}, {"\x1b[A", ""},  // an arrow
      {"\x1b[15~q", "q"},  // a function key, then q
      {"\x1bOPd", "d"},
  };
  Backends::TTerminalBackend& terminal = Install();
  std::string keys;
  app.SetOnKey([&](char key) { keys += key; });
  for (const TCase& c : cases) {
    keys.clear();
    input.Write(c.bytes);
    terminal.Wait(std::nullopt);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(std::string(c.bytes));
  }
  EXPECT_FALSE(terminal.Quitting());
  app.SetOnKey(nullptr);
}

TEST_F(TerminalBackend, CtrlCAndTheQuitSignalsEndTheRun) {
  struct TCase {
    const char* name;
    int signal;  // raised; 0: Ctrl-C typed instead
    int reported;
  };
  const TCase cases[] = {
      {"Ctrl-C", 0, SIGINT},
      {"SIGINT", SIGINT, SIGINT},
      {"SIGTERM", SIGTERM, SIGTERM},
      {"SIGHUP", SIGHUP, SIGHUP},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Backends::TTerminalBackend& terminal = Install();
    if (c.signal == 0) {
      input.Write("\x03");
    } else {
      raise(c.signal);  // blocked while the backend lives: it waits to be read
    }
    terminal.Wait(std::nullopt);
    EXPECT_TRUE(terminal.Quitting());
    EXPECT_EQ(terminal.QuitSignal(), c.reported);
  }
}

TEST_F(TerminalBackend, TheEndOfTheInputEndsTheRun) {
  Backends::TTerminalBackend& terminal = Install();
  input.CloseWrite();
  terminal.Wait(std::nullopt);
  EXPECT_TRUE(terminal.Quitting());
  EXPECT_EQ(terminal.QuitSignal(), 0);
}

// A terminal no one reads any more ends the run as the end of the input does: at once in the
// wait, and at the next write when that comes first, without SIGPIPE ending the process.
TEST_F(TerminalBackend, AnOutputNoOneReadsEndsTheRun) {
  for (const bool writeFirst : {false, true}) {
    SCOPED_TRACE(writeFirst ? "a write first" : "the wait");
    TPipe gone;
    auto backend = std::make_unique<Backends::TTerminalBackend>(input.ReadEnd, gone.WriteEnd);
    Backends::TTerminalBackend& terminal = *backend;
    app.SetBackend(std::move(backend));
    gone.CloseRead();
    if (writeFirst)
      terminal.SetStatus("written to no one");
    terminal.Wait(std::nullopt);
    EXPECT_TRUE(terminal.Quitting());
    EXPECT_EQ(terminal.QuitSignal(), 0);
    Testing::UseHeadlessScreen();
  }
}

TEST_F(TerminalBackend, AResizeClearsAndDrawsEverythingAgain) {
  Backends::TTerminalBackend& terminal = ShowSettled();
  terminal.SetStatus("q quit");
  output.Drain();
  raise(SIGWINCH);
  terminal.Wait(std::nullopt);
  app.ProcessMessages();
  const std::string written = output.Drain();
  EXPECT_THAT(written, HasSubstr("\x1b[2J"));
  EXPECT_THAT(written, HasSubstr("Clock"));
  EXPECT_THAT(written, HasSubstr("5 March, 2027  02:07 pm"));
  EXPECT_THAT(written, HasSubstr("Static"));
  EXPECT_THAT(written, HasSubstr("q quit"));
  EXPECT_FALSE(terminal.Quitting());
}

// The screen as a program that lays out its forms itself reads it: the terminal (80 x 24 when
// it cannot tell) less its status line, in cells, each window framed a cell wide; told of a
// resize before anything is drawn again, so a form placed anew is drawn at its new place.
TEST_F(TerminalBackend, TheScreenTellsItsSizeItsCellsItsFramesAndItsResizes) {
  Backends::TTerminalBackend& terminal = ShowSettled();
  Forms::TScreen& screen = Forms::Screen();
  EXPECT_EQ(screen.Metrics().Size, (Types::TSize{80 * 8, 23 * 16}));
  EXPECT_EQ(screen.Metrics().Cell, (Types::TSize{8, 16}));
  EXPECT_EQ(screen.WindowFrame(), (Types::TRect{8, 16, 8, 16}));

  int resizes = 0;
  screen.SetOnResize([&] {
    ++resizes;
    form.PlaceOnScreen({80, 16});
  });
  raise(SIGWINCH);
  terminal.Wait(std::nullopt);
  app.ProcessMessages();
  screen.SetOnResize(nullptr);
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(terminal.RowText(1).substr(0, 18), "          + Clock ");
}

// What a step of the wall clock brings about: everything shown is drawn again at once, with no
// tick, and forms not shown are left alone.
TEST_F(TerminalBackend, ASetClockRedrawsTheShownFormsAtOnce) {
  Backends::TTerminalBackend& terminal = ShowSettled();
  Testing::TCounted<Forms::TForm> hidden(nullptr);
  const int hiddenInvalidates = Testing::InvalidateCount(hidden);
  clock.SetWallTime(At(15, 30));
  app.InvalidateShowingForms();
  EXPECT_EQ(Testing::InvalidateCount(hidden), hiddenInvalidates);
  app.ProcessMessages();
  EXPECT_EQ(terminal.RowText(3), "|  5 March, 2027  03:30 pm               |");
}

TEST_F(TerminalBackend, AWaitReturnsWhenItsDeadlineHasPassed) {
  Backends::TTerminalBackend& terminal = Install();
  terminal.Wait(0);  // long past: returns at once
  EXPECT_FALSE(terminal.Quitting());
}

}  // namespace

namespace {

// What the form hears of the keys that type no character and of the mouse.
struct THeard {
  std::vector<std::string> Keys;
  std::vector<std::string> Mouse;
};

void Listen(Forms::TForm& form, THeard& heard) {
  form.SetOnKeyDown([&](Controls::TControl&, EventLoop::TKey& key, EventLoop::TShiftState shift) {
    heard.Keys.push_back(std::to_string(key) + "/" + std::to_string(shift));
  });
  form.SetOnMouse([&](Controls::TControl&, const EventLoop::TMouseEvent& event) {
    heard.Mouse.push_back(std::to_string(static_cast<int>(event.Action)) + "@" +
                          std::to_string(event.X) + "," + std::to_string(event.Y));
  });
}

TEST_F(TerminalBackend, KeySequencesBecomeKeysWithWhatIsHeldAlsoWhenAReadCutsThemInTwo) {
  Backends::TTerminalBackend& terminal = ShowSettled();
  THeard heard;
  Listen(form, heard);
  struct TCase {
    std::vector<std::string_view> reads;
    std::string key;
  };
  using std::to_string;
  const TCase cases[] = {
      {{"\x1b[A"}, to_string(EventLoop::vkUp) + "/0"},
      {{"\x1bOD"}, to_string(EventLoop::vkLeft) + "/0"},
      {{"\x1b[1;2C"}, to_string(EventLoop::vkRight) + "/" + to_string(EventLoop::ssShift)},
      {{"\x1b[1;5B"}, to_string(EventLoop::vkDown) + "/" + to_string(EventLoop::ssCtrl)},
      {{"\x1b[3~"}, to_string(EventLoop::vkDelete) + "/0"},
      {{"\x1b[5~"}, to_string(EventLoop::vkPageUp) + "/0"},
      {{"\x1b[H"}, to_string(EventLoop::vkHome) + "/0"},
      {{"\x1b[4~"}, to_string(EventLoop::vkEnd) + "/0"},
      {{"\x1b[Z"}, to_string(EventLoop::vkTab) + "/" + to_string(EventLoop::ssShift)},
      {{"\x1b[", "6~"}, to_string(EventLoop::vkPageDown) + "/0"},
      {{"\x1b[1;", "3A"}, to_string(EventLoop::vkUp) + "/" + to_string(EventLoop::ssAlt)},
  };
  for (const TCase& c : cases) {
    heard.Keys.clear();
    for (std::string_view read : c.reads) {
      input.Write(read);
      terminal.Wait(std::nullopt);
    }
    EXPECT_EQ(heard.Keys, std::vector<std::string>{c.key})
        << testing::PrintToString(std::string(c.reads[0]));
  }
  form.SetOnKeyDown(nullptr);
  form.SetOnMouse(nullptr);
}

// A paste reaches the active form whole however the reads cut it, in the platform's text: a
// UTF-8 terminal's characters as Windows-1252 holds them ('?' for one it cannot), its CR line
// ends as line ends. One whose end never comes is given up after a second of quiet, cut short,
// and the keys after it are keys again.
TEST_F(TerminalBackend, APasteReachesTheFormWholeInThePlatformsTextAndAnEndlessOneEnds) {
  const char* locale = std::getenv("LC_ALL");
  const std::string before = locale != nullptr ? locale : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  Backends::TTerminalBackend& terminal = ShowSettled();
  THeard heard;
  Listen(form, heard);
  std::vector<std::pair<std::string, bool>> pasted;
  form.SetOnPaste([&](Controls::TControl&, Controls::TPaste& paste) {
    pasted.emplace_back(paste.Text, paste.Whole);
    paste.Taken = true;
  });
  for (std::string_view read : {"\x1b[200~object A\r  Caption = 'caf\xc3",
                                "\xa9 \xe2\x82\xac \xf0\x9f\x98\x80'\r\n", "end\r\x1b[20", "1~"}) {
    input.Write(read);
    terminal.Wait(std::nullopt);
  }
  EXPECT_EQ(pasted, (std::vector<std::pair<std::string, bool>>{
                        {"object A\n  Caption = 'caf\xe9 \x80 ?'\r\nend\n", true}}));
  EXPECT_TRUE(heard.Keys.empty());

  pasted.clear();
  input.Write("\x1b[200~q\x11");
  terminal.Wait(std::nullopt);
  clock.Skip(999ms);
  terminal.Wait(0);
  EXPECT_TRUE(pasted.empty()) << "given up before a second of quiet";
  clock.Skip(1ms);
  terminal.Wait(0);
  EXPECT_EQ(pasted, (std::vector<std::pair<std::string, bool>>{{"q\x11", false}}));
  input.Write("\x1b[A");
  terminal.Wait(std::nullopt);
  EXPECT_EQ(heard.Keys, std::vector<std::string>{std::to_string(EventLoop::vkUp) + "/0"});
  form.SetOnPaste(nullptr);
  form.SetOnKeyDown(nullptr);
  form.SetOnMouse(nullptr);
  before.empty() ? unsetenv("LC_ALL") : setenv("LC_ALL", before.c_str(), 1);
}

// An SGR mouse report names a cell from 1; the form under it hears the middle of that cell, in
// its client area's pixels. A drag stays with the form it began on.
TEST_F(TerminalBackend, MouseReportsReachTheFormUnderThemInItsPixels) {
  Backends::TTerminalBackend& terminal = ShowSettled();
  Forms::TForm second(nullptr);
  second.SetBounds(0, 0, 80, 32);
  second.PlaceOnScreen({400, 0});  // column 50
  second.Show();
  clock.Advance(0ms);
  THeard heard;
  THeard secondHeard;
  Listen(form, heard);
  Listen(second, secondHeard);
  const std::pair<std::string_view, std::string> reports[] = {
      {"\x1b[<0;2;2M", "0@4,8"},       // the first client cell
      {"\x1b[<32;60;3M", "1@468,24"},  // dragged beyond the frame, still this form's
      {"\x1b[<0;60;3m", "2@468,24"},
      {"\x1b[<65;3;4M", "4@12,40"},  // the wheel
  };
  for (const auto& [report, expected] : reports) {
    input.Write(report);
    terminal.Wait(std::nullopt);
  }
  std::vector<std::string> expected;
  for (const auto& report : reports) expected.push_back(report.second);
  EXPECT_EQ(heard.Mouse, expected);
  input.Write("\x1b[<0;52;2M\x1b[<0;52;2m\x1b[<0;79;20M");  // on the second form, then on nothing
  terminal.Wait(std::nullopt);
  EXPECT_EQ(secondHeard.Mouse, (std::vector<std::string>{"0@4,8", "2@4,8"}));
  EXPECT_EQ(heard.Mouse.size(), expected.size());
  form.SetOnKeyDown(nullptr);
  form.SetOnMouse(nullptr);
}

// Every shown form has a frame at its own place; the active one lies over the others, its edge
// doubled.
TEST_F(TerminalBackend, EachShownFormIsFramedAtItsPlaceTheActiveOneOnTop) {
  Backends::TTerminalBackend& terminal = ShowSettled();
  Forms::TForm second(nullptr);
  second.SetCaption("Two");
  second.SetBounds(0, 0, 80, 16);
  second.PlaceOnScreen({240, 16});  // over the first form's right part, from row 1 to 3
  second.Show();
  clock.Advance(0ms);
  // Each change shows with the loop's next frame.
  app.SetActiveForm(&form);
  app.ServePaints();
  EXPECT_EQ(terminal.RowText(0), "+ Clock =================================+");
  EXPECT_EQ(terminal.RowText(1).substr(29), "            |");
  app.SetActiveForm(&second);
  app.ServePaints();
  EXPECT_EQ(terminal.RowText(1).substr(29), " + Two =====+");
  EXPECT_EQ(terminal.RowText(2).substr(29), " |          |");
  app.SetActiveForm(nullptr);
}

// A cell is a control's when the control holds the cell's middle pixel, so controls that do not
// overlap on the form never erase each other's cells, whatever their order; where they do
// overlap, the later one in the form's order wins in the cells they share and only there.
TEST_F(TerminalBackend, ControlsThatDoNotOverlapInPixelsKeepTheirCells) {
  struct TPlaced {
    std::string Text;
    int Left, Top;
  };
  struct TLayout {
    std::string What;
    std::vector<TPlaced> Labels;     // in the form's order, the last on top
    int Row;                         // of the terminal
    std::vector<std::string> Shown;  // the client's cells from that row on
  };
  const TLayout layouts[] = {
      {"rows 16 px apart, the lower first",
       {{"Second row", 8, 24}, {"First", 8, 8}},
       1,
       {" First", " Second row"}},
      {"rows 8 px apart, the lower first",
       {{"Lower", 8, 16}, {"Upper text", 8, 8}},
       1,
       {" Upper text", " Lower"}},
      {"rows a cell apart",
       {{"One", 0, 0}, {"Two", 0, 16}, {"Three", 0, 32}},
       1,
       {"One", "Two", "Three"}},
      {"side by side, half a cell in", {{"xyz", 36, 40}, {"abc", 12, 40}}, 3, {" abcxyz"}},
      {"overlapping", {{"aaaaaa", 8, 64}, {"bb", 24, 64}}, 5, {" aabbaa"}},
      {"overlapping in pixels, not in cells", {{"low", 0, 12}, {"high", 0, 0}}, 1, {"high", "low"}},
  };
  delete clockLabel;
  delete fixed;
  Backends::TTerminalBackend& terminal = ShowSettled();
  for (const TLayout& layout : layouts) {
    SCOPED_TRACE(layout.What);
    std::vector<std::unique_ptr<TFixedLabel>> labels;
    for (const TPlaced& placed : layout.Labels) {
      auto& label = *labels.emplace_back(std::make_unique<TFixedLabel>(&form));
      label.SetText(System::AnsiString(placed.Text));
      label.SetParent(&form);
      // The size the terminal's measure gives its text: a cell a character.
      label.SetBounds(placed.Left, placed.Top, 8 * static_cast<int>(placed.Text.size()), 16);
    }
    clock.Advance(0ms);
    for (std::size_t i = 0; i < layout.Shown.size(); ++i) {
      std::string row = layout.Shown[i];
      row.resize(40, ' ');
      EXPECT_EQ(terminal.RowText(layout.Row + static_cast<int>(i)), "|" + row + "|");
    }
    labels.clear();
    clock.Advance(0ms);
  }
}

// Where a form or a control lies, however far off or large, the terminal keeps its own cells and
// no more, and draws what lies on them.
TEST_F(TerminalBackend, FormsAndControlsAnywhereCostOnlyTheTerminalsCells) {
  Backends::TTerminalBackend& terminal = ShowSettled();
  const Types::TRect bounds[] = {
      {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2},
      {-1000000, 16, 10, 10},
      {INT32_MAX - 10, INT32_MAX - 10, 10, 10},
      {0, 0, INT32_MAX, INT32_MAX},
  };
  for (const Types::TRect& b : bounds) {
    fixed->SetBounds(b.Left, b.Top, b.Right, b.Bottom);
    form.SetBounds(0, 0, INT32_MAX, INT32_MAX);
    form.PlaceOnScreen({b.Left, b.Top});
    clock.Advance(0ms);
    EXPECT_LE(terminal.Columns(), 80);
    EXPECT_LE(terminal.Rows(), 23);
  }
  form.PlaceOnScreen({0, 0});
  form.SetBounds(0, 0, 320, 96);
  fixed->SetBounds(160, 64, 48, 16);
  clock.Advance(0ms);
  EXPECT_EQ(terminal.RowText(5), "|                    Static              |");
}

}  // namespace
