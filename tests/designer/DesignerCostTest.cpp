// What a key in the designer costs, counted through the real path: the terminal's input read
// from a pipe, the loop's turn, the inspector's refresh and the frame written to a pipe. A key
// that moves the chosen control changes that control and the rows that show it: its work must
// not grow with the rest of the form. Counts, not times: the times are frame_bench's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LoadedPackage.hpp"
#include "Pipe.hpp"
#include "designer/DesignSession.hpp"
#include "designer/FormDesigner.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;

namespace {

SysUtils::TDateTime At(int hour, int minute) {
  return SysUtils::EncodeDate(2027, 3, 5) + SysUtils::EncodeTime(static_cast<std::uint16_t>(hour),
                                                                 static_cast<std::uint16_t>(minute),
                                                                 0, 0);
}

// A form of `labels` labels in rows, below the place where the clock that the keys move goes.
std::unique_ptr<Forms::TForm> LabelForm(int labels) {
  auto form = std::make_unique<Forms::TForm>(nullptr);
  form->SetName("Form1");
  form->SetCaption("Form1");
  form->SetBounds(0, 0, 320, 176);
  for (int i = 0; i < labels; ++i) {
    auto* label = new StdCtrls::TLabel(form.get());
    label->SetName(System::AnsiString("Label" + std::to_string(i + 1)));
    label->SetCaption(System::AnsiString("L" + std::to_string(i + 1)));
    label->SetBounds((i % 10) * 32, 40 + (i / 10) * 6, 10, 10);
    label->SetParent(form.get());
  }
  return form;
}

struct TKeyCost {
  std::int64_t Allocations = 0;  // the most one key took
  std::int64_t Writes = 0;
};

// The designer on the terminal, a clock placed and chosen on the designed form, then arrows that
// move it right and left in turn; what the keys after the first few cost.
TKeyCost MeasureKeys(int labels) {
  setenv("TERM", "xterm", 1);
  unsetenv("NO_COLOR");
  unsetenv("COLORTERM");
  Testing::TManualClock clock{At(14, 7)};
  const Designer::TLoadedPackage package{HOROLAN_PACKAGE};
  const Designer::TLoadedPackage standard{HOROLAN_STANDARD_PACKAGE};
  TPipe input;
  TPipe output;
  auto backend = std::make_unique<Backends::TTerminalBackend>(input.ReadEnd, output.WriteEnd);
  Backends::TTerminalBackend& terminal = *backend;
  Forms::Application().SetBackend(std::move(backend));
  const std::string path =
      testing::TempDir() + "designer-cost-" + std::to_string(getpid()) + ".dfm";
  TKeyCost cost;
  {
    Designer::TDesignSession session(LabelForm(labels), path);
    Designer::TFormDesigner designer(session);
    designer.Show();
    clock.Advance(0ms);
    auto send = [&](std::string_view keys) {
      input.Write(keys);
      terminal.Wait(std::nullopt);
      Forms::Application().ProcessMessages();
      output.Drain();
    };
    send("\r");                  // a clock placed at the form's corner and chosen
    send("\x1b[Z\x1b[Z\x1b[Z");  // Shift-Tab three times: the designed form has the keys
    auto& chosen = dynamic_cast<Controls::TControl&>(session.Selected());
    EXPECT_EQ(chosen.ClassType().ClassName, std::string_view("THorolan"));
    const int left = chosen.Left();
    constexpr int Keys = 12;
    const std::int64_t writes = terminal.FrameCounts().Writes;
    for (int key = 0; key < Keys; ++key) {
      input.Write(key % 2 == 0 ? "\x1b[C" : "\x1b[D");
      const std::int64_t start = Testing::AllocationsMade();
      terminal.Wait(std::nullopt);
      Forms::Application().ProcessMessages();
      const std::int64_t made = Testing::AllocationsMade() - start;
      EXPECT_EQ(chosen.Left(), key % 2 == 0 ? left + 8 : left);
      // The first keys grow the buffers that later ones reuse.
      if (key >= 4)
        cost.Allocations = std::max(cost.Allocations, made);
      output.Drain();
    }
    cost.Writes = terminal.FrameCounts().Writes - writes;
    EXPECT_EQ(cost.Writes, Keys);
  }
  Testing::UseHeadlessScreen();
  std::remove(path.c_str());
  std::remove((path + "~recover").c_str());
  return cost;
}

// A key on a form of two hundred labels does what a key on a form of one does: the saved size
// the inspector shows is measured on the chosen component alone, and nothing else of the form
// is written, read or painted again.
TEST(DesignerCost, AKeyCostsTheSameWhateverTheFormHolds) {
  const TKeyCost one = MeasureKeys(1);
  for (const int labels : {50, 200}) {
    SCOPED_TRACE(std::to_string(labels) + " labels");
    const TKeyCost many = MeasureKeys(labels);
    EXPECT_EQ(many.Allocations, one.Allocations);
  }
}

}  // namespace
