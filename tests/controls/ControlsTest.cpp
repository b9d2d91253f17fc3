#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vcl/Buttons.hpp"
#include "vcl/ExtCtrls.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Grids.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/Tabs.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;
using TOp = Backends::THeadlessBackend::TDrawOp;

namespace {

// Each control stands on a shown form on the headless screen, where what it draws is kept; keys
// reach it through the screen's input as the application routes them.
class PlatformControl : public testing::Test {
 protected:
  PlatformControl() {
    form.SetBounds(0, 0, 320, 240);
    form.Show();
    Forms::Application().SetActiveForm(&form);
  }
  ~PlatformControl() override { Testing::UseHeadlessScreen(); }

  template <class T>
  T& Place(int left, int top, int width, int height) {
    auto* control = new T(&form);
    control->SetParent(&form);
    control->SetBounds(left, top, width, height);
    clock.Advance(0ms);
    return *control;
  }
  void Type(std::string_view keys) {
    for (char key : keys) screen.Events().KeyPressed(key);
    clock.Advance(0ms);
  }
  void Press(EventLoop::TKey key) {
    screen.Events().KeyDown(key, 0);
    clock.Advance(0ms);
  }
  void Click(int x, int y) {
    for (auto action : {EventLoop::TMouseAction::Down, EventLoop::TMouseAction::Up})
      screen.Events().Mouse(form, {action, EventLoop::TMouseButton::mbLeft, 0, x, y});
    clock.Advance(0ms);
  }
  std::vector<TOp> Ops(const Controls::TControl& control, TOp::TKind kind) {
    std::vector<TOp> found;
    for (const TOp& op : screen.LastPaint(control)) {
      if (op.Kind == kind)
        found.push_back(op);
    }
    return found;
  }

  Testing::TManualClock clock{SysUtils::EncodeDate(2027, 3, 5)};
  Backends::THeadlessBackend& screen = Testing::UseHeadlessScreen();
  Forms::TForm form{nullptr};
};

TEST_F(PlatformControl, TheLineEditorTakesCharactersAtItsCaretAndLeavesEnterToItsHandler) {
  auto& edit = Place<StdCtrls::TEdit>(0, 0, 120, 20);
  std::string heard;
  edit.SetOnKeyPress([&](Controls::TControl&, char& key) {
    if (key == '\r') {
      heard += "enter";
      key = 0;
    }
  });
  form.SetActiveControl(&edit);
  edit.SetText("ac");
  EXPECT_EQ(edit.SelStart(), 2);
  struct TStep {
    std::string_view typed;  // characters, or empty for a key
    EventLoop::TKey key;     // when no characters
    std::string_view text;
    int caret;
  };
  const TStep steps[] = {
      {{}, EventLoop::vkLeft, "ac", 1},
      {"b", {}, "abc", 2},
      {{}, EventLoop::vkHome, "abc", 0},
      {{}, EventLoop::vkDelete, "bc", 0},
      {{}, EventLoop::vkEnd, "bc", 2},
      {"\x7f", {}, "b", 1},
      {"\b", {}, "", 0},
      {"\b", {}, "", 0},
      {{}, EventLoop::vkLeft, "", 0},
      {"x\r", {}, "x", 1},
  };
  for (const TStep& step : steps) {
    if (step.typed.empty()) {
      Press(step.key);
    } else {
      Type(step.typed);
    }
    EXPECT_EQ(edit.Text(), step.text);
    EXPECT_EQ(edit.SelStart(), step.caret);
  }
  EXPECT_EQ(heard, "enter");
  // Focused, the caret shows in the colours of what is chosen, over the end of the line.
  const auto texts = Ops(edit, TOp::TKind::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].Text, " ");
  EXPECT_EQ(texts[1].Font.Color, Graphics::clHighlightText);
  EXPECT_EQ(Ops(edit, TOp::TKind::Fill).back().Color, Graphics::clHighlight);
  form.SetActiveControl(nullptr);
  clock.Advance(0ms);
  EXPECT_EQ(Ops(edit, TOp::TKind::Text).size(), 1u);
}

TEST_F(PlatformControl, ALongLineScrollsToKeepTheCaretInSight) {
  auto& edit = Place<StdCtrls::TEdit>(0, 0, 40, 20);  // six plain characters of room
  form.SetActiveControl(&edit);
  edit.SetText("abcdefghijklmnop");
  clock.Advance(0ms);
  const auto texts = Ops(edit, TOp::TKind::Text);
  ASSERT_FALSE(texts.empty());
  EXPECT_THAT(std::string(texts[0].Text.View()), testing::EndsWith("nop"));
  EXPECT_LE(texts.back().Rect.Right, 40);
  Press(EventLoop::vkHome);
  EXPECT_THAT(std::string(Ops(edit, TOp::TKind::Text)[0].Text.View()), testing::StartsWith("abc"));
}

TEST_F(PlatformControl, TheGridChoosesRowsByKeyAndClickAndScrollsThemIntoSight) {
  auto& grid = Place<Grids::TStringGrid>(0, 0, 100, 48);  // three rows of 16 in sight
  form.SetActiveControl(&grid);
  grid.SetRowCount(10);
  for (int row = 0; row < 10; ++row) grid.SetCell(0, row, System::AnsiString(std::to_string(row)));
  int selects = 0;
  grid.SetOnSelect([&](System::TObject*) { ++selects; });
  struct TStep {
    EventLoop::TKey key;
    int row;
    int top;
  };
  const TStep steps[] = {{EventLoop::vkDown, 1, 0},   {EventLoop::vkPageDown, 4, 2},
                         {EventLoop::vkEnd, 9, 7},    {EventLoop::vkDown, 9, 7},
                         {EventLoop::vkPageUp, 6, 6}, {EventLoop::vkHome, 0, 0},
                         {EventLoop::vkUp, 0, 0}};
  for (const TStep& step : steps) {
    Press(step.key);
    EXPECT_EQ(grid.Row(), step.row);
    EXPECT_EQ(grid.TopRow(), step.top);
  }
  EXPECT_EQ(selects, 5);  // the presses at an end change nothing
  Click(10, 40);          // the third row in sight
  EXPECT_EQ(grid.Row(), 2);
  // Only the rows in sight are drawn, the chosen one in the colours of what is chosen.
  const auto texts = Ops(grid, TOp::TKind::Text);
  ASSERT_EQ(texts.size(), 6u);  // two columns of three rows
  EXPECT_EQ(texts[4].Text, "2");
  EXPECT_EQ(texts[4].Font.Color, Graphics::clHighlightText);
  // A row may stand out; a text too long for its column is cut at the column's edge.
  grid.SetRowStyle(0, {Graphics::TFontStyle::fsBold});
  grid.SetColWidth(0, 30);
  grid.SetCell(0, 0, "a long text");
  grid.SetCell(5, 0, "no such cell");
  EXPECT_EQ(grid.Cell(5, 0), "");
  clock.Advance(0ms);
  const TOp first = Ops(grid, TOp::TKind::Text)[0];
  EXPECT_TRUE(first.Font.Style.Contains(Graphics::TFontStyle::fsBold));
  EXPECT_EQ(first.Text, "a lo");
  EXPECT_LE(first.Rect.Right, 30);
  grid.SetRowCount(0);
  EXPECT_EQ(grid.Row(), -1);
  // However many rows a form file asks for, the grid holds what a table may.
  grid.SetRowCount(INT32_MAX);
  EXPECT_EQ(grid.RowCount(), 100000);
}

// What a paint drew, on a surface that keeps the rest of a control's last drawing or does not.
class TRecordingSurface : public Graphics::TSurface {
 public:
  explicit TRecordingSurface(bool keeps) : FKeeps(keeps) {}
  std::vector<std::string> Texts;
  std::vector<Types::TRect> Kept;
  void FillRect(const Types::TRect&, Graphics::TColor) override {}
  void TextOut(int, int, std::string_view text, const Graphics::TFontData&) override {
    Texts.emplace_back(text);
  }
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override {
    return Graphics::PlainTextExtent(text, font);
  }
  void StretchDraw(const Types::TRect&, const Graphics::TBitmap&) override {}
  bool KeepsAllBut(const Types::TRect& rect) override {
    Kept.push_back(rect);
    return FKeeps;
  }

 private:
  bool FKeeps;
};

// A changed cell draws its row alone on a surface that keeps the rest; a surface that does not,
// and any other change (the chosen row), has the grid drawn whole.
TEST_F(PlatformControl, TheGridDrawsOnlyTheRowsWhoseCellsChangedWhereTheSurfaceKeepsTheRest) {
  auto& grid = Place<Grids::TStringGrid>(0, 0, 100, 48);  // three rows of 16 in sight
  grid.SetRowCount(3);
  for (int row = 0; row < 3; ++row) grid.SetCell(0, row, System::AnsiString(std::to_string(row)));
  clock.Advance(0ms);
  struct TCase {
    const char* what;
    bool keeps;
    std::function<void()> change;
    std::vector<std::string> drawn;
  };
  const TCase cases[] = {
      {"a cell, kept", true, [&] { grid.SetCell(0, 1, "one"); }, {"one", ""}},
      {"a cell and a style, kept",
       true,
       [&] {
         grid.SetCell(1, 2, "b");
         grid.SetRowStyle(0, {Graphics::TFontStyle::fsBold});
       },
       {"0", "", "one", "", "2", "b"}},
      {"the same text", true, [&] { grid.SetCell(0, 1, "one"); }, {}},
      {"a cell, not kept", false, [&] { grid.SetCell(0, 1, "1"); }, {"0", "", "1", "", "2", "b"}},
      {"the chosen row", true, [&] { grid.SetRow(1); }, {"0", "", "1", "", "2", "b"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    TRecordingSurface surface(c.keeps);
    if (grid.PaintPending())
      grid.PaintOn(surface);
    EXPECT_EQ(surface.Texts, c.drawn);
    if (c.keeps && c.what == std::string_view("a cell, kept")) {
      ASSERT_EQ(surface.Kept.size(), 1u);
      EXPECT_EQ(surface.Kept[0], (Types::TRect{0, 16, 100, 32}));
    }
    clock.Advance(0ms);
  }
}

TEST_F(PlatformControl, TheTabRowChoosesByClickAndByArrows) {
  auto& tabs = Place<Tabs::TTabSet>(0, 0, 300, 20);
  tabs.SetTabs({"One", "Two", "Three"});
  form.SetActiveControl(&tabs);
  std::vector<int> changes;
  tabs.SetOnChange([&](System::TObject*) { changes.push_back(tabs.TabIndex()); });
  EXPECT_EQ(tabs.TabIndex(), -1);
  // " One " is five plain characters of six pixels: the second tab starts at 30.
  Click(35, 5);
  Press(EventLoop::vkRight);
  Press(EventLoop::vkRight);  // no tab beyond the last
  Press(EventLoop::vkLeft);
  Click(299, 5);  // beyond the tabs: nothing
  EXPECT_EQ(changes, (std::vector<int>{1, 2, 1}));
  tabs.SetTabIndex(7);
  EXPECT_EQ(tabs.TabIndex(), -1);
  tabs.SetTabIndex(0);
  clock.Advance(0ms);
  const auto texts = Ops(tabs, TOp::TKind::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_TRUE(texts[0].Font.Style.Contains(Graphics::TFontStyle::fsBold));
  EXPECT_FALSE(texts[1].Font.Style.Contains(Graphics::TFontStyle::fsBold));
}

TEST_F(PlatformControl, TheSpeedButtonDrawsItsGlyphWithTheCaptionBesideAndIsClicked) {
  auto& button = Place<Buttons::TSpeedButton>(10, 10, 100, 28);
  Graphics::TBitmap glyph;
  const std::uint8_t dib[] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0,    0,    1,    0, 24,
                              0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0, 0,
                              0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xFF, 0};  // one red pixel
  glyph.LoadFromDIB(dib);
  button.SetGlyph(&glyph);
  button.SetCaption("Clock");
  int clicks = 0;
  button.SetOnClick([&](System::TObject* sender) {
    EXPECT_EQ(sender, &button);
    ++clicks;
  });
  clock.Advance(0ms);
  const auto pictures = Ops(button, TOp::TKind::Picture);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].Rect, (Types::TRect{12, 12, 36, 36}));  // a square inside the margins
  EXPECT_EQ(pictures[0].Pixels, (std::vector<std::uint32_t>{0xFF0000}));
  const auto texts = Ops(button, TOp::TKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Rect.Left, 38);  // beside the glyph
  Click(50, 20);
  EXPECT_EQ(clicks, 1);
  // A press that is let go off the button is no click.
  screen.Events().Mouse(
      form, {EventLoop::TMouseAction::Down, EventLoop::TMouseButton::mbLeft, 0, 50, 20});
  screen.Events().Mouse(
      form, {EventLoop::TMouseAction::Up, EventLoop::TMouseButton::mbLeft, 0, 200, 200});
  EXPECT_EQ(clicks, 1);
  button.SetDown(true);
  clock.Advance(0ms);
  EXPECT_EQ(Ops(button, TOp::TKind::Fill).back().Color, Graphics::clHighlight);
}

TEST_F(PlatformControl, ThePanelFillsItsColourAndCentresItsCaption) {
  auto& panel = Place<ExtCtrls::TPanel>(0, 0, 100, 41);
  panel.SetColor(Graphics::clTeal);
  panel.SetCaption("Hi");
  clock.Advance(0ms);
  EXPECT_EQ(Ops(panel, TOp::TKind::Fill)[0].Color, Graphics::clTeal);
  const auto texts = Ops(panel, TOp::TKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Rect.Left, 44);  // two characters of six, in the middle of 100
}

// A control that shows a line of text says where that text stands: the row of its baseline
// below the control's top, where its paint draws the text's line plus the font's ascent (under
// the plain measure, a line 13 high for the default font stands on its row 10). One that shows
// no text has none.
TEST_F(PlatformControl, EachTextControlsBaselineIsWhereItsPaintPutsTheText) {
  struct TCase {
    const char* What;
    Controls::TControl* Control;
    std::optional<int> Baseline;
  };
  auto& label = Place<StdCtrls::TLabel>(5, 7, 60, 13);
  label.SetCaption("Label");
  auto& large = Place<StdCtrls::TLabel>(5, 30, 60, 13);
  large.SetCaption("Large");
  large.Font()->SetHeight(-20);
  auto& edit = Place<StdCtrls::TEdit>(80, 7, 100, 21);
  edit.SetText("typed");
  auto& button = Place<Buttons::TSpeedButton>(80, 40, 100, 30);
  button.SetCaption("Go");
  auto& panel = Place<ExtCtrls::TPanel>(0, 100, 100, 41);
  panel.SetCaption("Hi");
  auto& bare = Place<ExtCtrls::TPanel>(0, 150, 100, 41);
  auto& blank = Place<Buttons::TSpeedButton>(120, 150, 100, 30);
  clock.Advance(0ms);
  const TCase cases[] = {
      {"a label", &label, 10},
      {"a label in a font 20 high", &large, 17},
      {"a line editor", &edit, 10},
      {"a speed button, its caption in the middle of 30", &button, 18},
      {"a panel, its caption in the middle of 41", &panel, 24},
      {"a panel without a caption", &bare, std::nullopt},
      {"a speed button without a caption", &blank, std::nullopt},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Control->TextBaseline(), c.Baseline) << c.What;
    if (!c.Baseline)
      continue;
    const auto texts = Ops(*c.Control, TOp::TKind::Text);
    ASSERT_FALSE(texts.empty()) << c.What;
    EXPECT_EQ(texts.front().Rect.Top - c.Control->Top() +
                  Graphics::PlainTextAscent(c.Control->Font()->Data()),
              *c.Baseline)
        << c.What << ": where the paint drew it";
  }
}

}  // namespace
