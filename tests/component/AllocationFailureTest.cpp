#include <memory>

#include "AllocationSweep.hpp"
#include "HorolanFixture.hpp"

using Horlan::THorolan;

TEST_F(HorolanTest, ConstructionThatRunsOutOfMemoryLeavesNothingBehind) {
  const int swept = SweepAllocationFailures(
      [&] {
        // Freed also when placing it on the form is what fails.
        const std::unique_ptr<THorolan> made(new THorolan(&form));
        made->SetParent(&form);
      },
      [&] {
        EXPECT_EQ(form.ComponentCount(), 1);
        EXPECT_EQ(form.ControlCount(), 1);
      });
  EXPECT_GT(swept, 3);  // the instance, its font, its canvas, its timer at the least
}

TEST_F(HorolanTest, BuildingACaptionThatRunsOutOfMemoryChangesNoSetting) {
  label->SetTimeSep(" h ");
  const int swept = SweepAllocationFailures([&] { label->NewCaption(); },
                                            [&] {
                                              EXPECT_TRUE(label->ShowDate());
                                              EXPECT_TRUE(label->ShowTime());
                                              EXPECT_EQ(label->TimeSep(), " h ");
                                              EXPECT_EQ(label->GetText(), "");
                                            });
  EXPECT_GE(swept, 2);
  EXPECT_EQ(label->NewCaption(), "5 March, 2027  02 h 07 pm");
}

TEST_F(HorolanTest, APaintThatRunsOutOfMemoryIsServedAgainLater) {
  ShowAndSettle();
  clock.SetWallTime(At(2027, 3, 5, 14, 8));
  const System::AnsiString before = label->GetText();
  SweepAllocationFailures(
      [&] {
        label->Invalidate();
        app.ServePaints();
      },
      [&] {
        const System::AnsiString text = label->GetText();
        EXPECT_TRUE(text == before || text == "5 March, 2027  02:08 pm") << text;
        EXPECT_TRUE(app.IsPending(*label));  // the failed paint is not lost
      });
  EXPECT_EQ(Shown(), "5 March, 2027  02:08 pm");
}

TEST_F(HorolanTest, ATickThatRunsOutOfMemoryLeavesTheNextTickToTryAgain) {
  ShowAndSettle();
  clock.SetWallTime(At(2027, 3, 5, 14, 8));
  SweepAllocationFailures([&] { label->Update(nullptr); },
                          [&] { EXPECT_EQ(label->GetText(), "5 March, 2027  02:07 pm"); });
  EXPECT_TRUE(app.IsPending(*label));
  app.ServePaints();
  EXPECT_EQ(Shown(), "5 March, 2027  02:08 pm");
}

TEST_F(HorolanTest, ATickOnAnUnchangedTextAndACaptionEqualToItTakeNoMemory) {
  ShowAndSettle();
  const int invalidates = Testing::InvalidateCount(*label);
  System::AnsiString caption;
  {
    Testing::TAllocationFailure failure(0);  // the first allocation, should one come, fails
    label->Update(nullptr);
    caption = label->NewCaption();
    EXPECT_FALSE(failure.Happened());
  }
  EXPECT_EQ(Testing::InvalidateCount(*label), invalidates);
  EXPECT_EQ(caption, "5 March, 2027  02:07 pm");
}

// What a paint of a new minute asks of the heap: one block for the new caption, which the
// label's text then shares.
TEST_F(HorolanTest, TheCaptionOfANewTextTakesOneBlockAndTheTextSharesIt) {
  ShowAndSettle();
  clock.SetWallTime(At(2027, 3, 5, 14, 8));
  System::AnsiString caption;
  {
    Testing::TAllocationFailure failure(1);  // the second allocation, should one come, fails
    caption = label->NewCaption();
    EXPECT_FALSE(failure.Happened());
  }
  EXPECT_EQ(caption, "5 March, 2027  02:08 pm");
  label->SetText(caption);  // as the paint does with it
  EXPECT_EQ(label->GetText().c_str(), caption.c_str());
}
