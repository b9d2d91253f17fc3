/*
 * Makes allocations fail while a form is read from text and while one is written, and checks the
 * state left behind: a failed load leaves no component with its owner and no live probe, and a
 * form still writes the same text after a failed write.
 */
#include "AllocationSweep.hpp"
#include "StreamingFixture.hpp"

namespace {

constexpr std::string_view ClockForm = R"(object Form1: TForm
  Left = 0
  Top = 0
  Width = 320
  Height = 80
  Caption = 'Clock'
  object Horolan1: THorolan
    Left = 8
    Top = 8
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    TimeSep = ' h '
    TimeFmt24hr = True
  end
  object Probe1: TProbe
    Value = 7
  end
end
)";

}  // namespace

TEST_F(StreamingTest, LoadingAFormThatRunsOutOfMemoryLeavesNothingAlive) {
  Classes::TComponent owner(nullptr);
  // The delete matters when a load succeeds: the owner must be empty then too. The sweep must
  // count past 20, so one that ends early doesn't pass.
  const int swept = SweepAllocationFailures(
      [&] { delete Streaming::ReadComponentText(ClockForm, "clock.dfm", &owner); },
      [&] {
        EXPECT_EQ(owner.ComponentCount(), 0);
        EXPECT_EQ(TProbe::Alive, 0);
      });
  EXPECT_GT(swept, 20);
  // Still whole afterwards: the same text reads and writes back as before.
  const auto form = Read(ClockForm);
  EXPECT_NE(Streaming::WriteComponentText(*form).find("TimeSep = ' h '"), std::string::npos);
}

TEST_F(StreamingTest, WritingAFormThatRunsOutOfMemoryRaisesAndChangesNothing) {
  const auto form = NewForm();
  const std::string expected = Streaming::WriteComponentText(*form);
  SweepAllocationFailures([&] { Streaming::WriteComponentText(*form); },
                          [&] { EXPECT_EQ(Streaming::WriteComponentText(*form), expected); });
}
