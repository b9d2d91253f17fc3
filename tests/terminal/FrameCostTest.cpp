// What the live loop's turns cost, counted: the terminal's compositions and writes for a minute
// change on forms of many clocks, and the allocations of a tick through the loop's real path on
// the terminal and on the headless screen. Counts, not times: the times are the benchmarks'.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ClockFixtures.hpp"
#include "Horlan.hpp"
#include "Pipe.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

// A form of `count` clocks showing the time alone ("14:07"), thirteen to a row of the 80 x 24
// terminal a pipe stands for, and one fixed label below them; the clocks' timers all started
// together, so a minute changes them all in one delivery.
class FrameCost : public testing::Test {
 protected:
  FrameCost() {
    unsetenv("NO_COLOR");
    unsetenv("COLORTERM");
    setenv("TERM", "xterm", 1);
    form.SetCaption("Clocks");
    form.SetBounds(0, 0, 632, 352);
  }
  ~FrameCost() override {
    form.Hide();
    Testing::UseHeadlessScreen();
  }

  void AddClocks(int count) {
    for (int i = 0; i < count; ++i) {
      auto* label = new Horlan::THorolan(&form);
      label->SetShowDate(false);
      label->SetTimeFmt24hr(true);
      label->SetBounds((i % 13) * 48, (i / 13) * 16, 10, 10);
      label->SetParent(&form);
    }
    fixed = new TFixedLabel(&form);
    fixed->SetText("Static");
    fixed->SetBounds(0, 336, 10, 10);
    fixed->SetParent(&form);
  }

  Backends::TTerminalBackend& ShowOnTerminal() {
    auto backend = std::make_unique<Backends::TTerminalBackend>(input.ReadEnd, output.WriteEnd);
    Backends::TTerminalBackend& installed = *backend;
    app.SetBackend(std::move(backend));
    form.Show();
    clock.Advance(0ms);
    output.Drain();
    return installed;
  }

  Testing::TManualClock clock{At(14, 7)};
  Forms::TApplication& app = Forms::Application();
  TPipe input;
  TPipe output;
  Forms::TForm form{nullptr};
  TFixedLabel* fixed = nullptr;
};

// Every clock's text changes at once, and the terminal composes once and writes once, the
// cells of every clock in it; a tick that changes no text composes and writes nothing.
TEST_F(FrameCost, AMinuteChangeOnManyClocksIsOneCompositionAndOneWrite) {
  for (const int count : {1, 10, 50, 200}) {
    SCOPED_TRACE(std::to_string(count) + " clocks");
    form.DestroyComponents();
    clock.SetWallTime(At(14, 7));
    AddClocks(count);
    Backends::TTerminalBackend& terminal = ShowOnTerminal();
    const Backends::TTerminalBackend::TFrameCounts before = terminal.FrameCounts();

    clock.Advance(30s);  // 14:07:30: every text as it was
    EXPECT_EQ(terminal.FrameCounts().Compositions, before.Compositions);
    EXPECT_EQ(terminal.FrameCounts().Writes, before.Writes);
    EXPECT_EQ(output.Drain(), "");

    clock.Advance(30s);  // 14:08
    const Backends::TTerminalBackend::TFrameCounts after = terminal.FrameCounts();
    EXPECT_EQ(after.Compositions - before.Compositions, 1);
    EXPECT_EQ(after.FrameCompositions - before.FrameCompositions, 1);
    EXPECT_EQ(after.Writes - before.Writes, 1);
    // The first clock and the last show the new minute.
    const int last = count - 1;
    EXPECT_EQ(terminal.RowText(1).substr(1, 5), "14:08");
    EXPECT_EQ(
        terminal.RowText(last / 13 + 1).substr(static_cast<std::size_t>(last % 13) * 6 + 1, 5),
        "14:08");
    EXPECT_NE(output.Drain(), "");
    form.Hide();
    clock.Advance(0ms);
  }
}

// One label's new text on a form of two hundred clocks writes only the cells that differ from
// what the terminal shows.
TEST_F(FrameCost, OneChangedLabelWritesOnlyItsChangedCells) {
  AddClocks(200);
  Backends::TTerminalBackend& terminal = ShowOnTerminal();
  const Backends::TTerminalBackend::TFrameCounts before = terminal.FrameCounts();
  fixed->SetText("Stable");
  app.ServePaints();
  const Backends::TTerminalBackend::TFrameCounts after = terminal.FrameCounts();
  EXPECT_EQ(after.Compositions - before.Compositions, 1);
  EXPECT_EQ(after.Writes - before.Writes, 1);
  const std::string written = output.Drain();
  // "Static" to "Stable": the cells from the fourth on, after one move of the cursor.
  EXPECT_THAT(written, HasSubstr("ble"));
  EXPECT_EQ(written.find("Sta"), std::string::npos) << testing::PrintToString(written);
  EXPECT_LT(written.size(), 24u) << testing::PrintToString(written);
}

// A tick through the loop's own path (the clock's timer due, the loop's turn delivering it and
// serving the paints) allocates nothing when the text stays and once when it changes: the new
// caption. On the terminal and on the headless screen alike.
TEST_F(FrameCost, ALiveTickAllocatesOnlyTheNewCaption) {
  AddClocks(1);
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "headless");
    if (terminal) {
      ShowOnTerminal();
    } else {
      Testing::UseHeadlessScreen();
      form.Show();
      clock.Advance(0ms);
    }
    // Once round a minute first, so that every buffer the frames reuse has grown.
    clock.Advance(60s);
    output.Drain();
    struct TCase {
      const char* what;
      std::int64_t allocations;
    };
    for (const TCase& c : {TCase{"unchanged", 0}, TCase{"changed", 1}}) {
      SCOPED_TRACE(c.what);
      clock.Skip(30s);
      const std::int64_t start = Testing::AllocationsMade();
      app.ProcessMessages();
      EXPECT_EQ(Testing::AllocationsMade() - start, c.allocations);
    }
    output.Drain();
    form.Hide();
    clock.Advance(0ms);
  }
}

}  // namespace
