/*
 * Checks how the label joins its date and time into a caption, and when a tick or a setting leads
 * to a new paint. The tests read the text on the headless screen, the counts of invalidates and
 * paints, and the last texts the label keeps. ShowAndSettle gives a first paint to compare with.
 * After it, Advance runs ticks and paints together, SetWallTime moves the clock alone, and Skip
 * leaves ticks due so that DeliverDueTimers and ServePaints can run as separate steps.
 */
#include "HorolanFixture.hpp"

using namespace std::chrono_literals;

TEST_F(HorolanTest, TheCaptionJoinsThePartsThatAreShown) {
  const struct {
    bool showDate, showTime;
    const char* caption;
  } cases[] = {
      {true, true, "5 March, 2027  02:07 pm"},
      {true, false, "5 March, 2027"},
      {false, true, "02:07 pm"},
      {false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    label->SetShowDate(c.showDate);
    label->SetShowTime(c.showTime);
    EXPECT_EQ(label->NewCaption(), c.caption);
  }
}

TEST_F(HorolanTest, ACaptionRebuildsOnlyThePartsItShows) {
  label->SetShowDate(false);
  label->NewCaption();
  EXPECT_TRUE(Probe::DateStr(*label).IsEmpty());
  EXPECT_EQ(Probe::TimeStr(*label), "02:07 pm");

  label->SetShowDate(true);
  label->SetShowTime(false);
  // With the time hidden, the move from 14:07 to 09:30 must not reach the kept time text; only the
  // date goes on to the 6th.
  clock.SetWallTime(At(2027, 3, 6, 9, 30));
  label->NewCaption();
  EXPECT_EQ(Probe::DateStr(*label), "6 March, 2027");
  EXPECT_EQ(Probe::TimeStr(*label), "02:07 pm");  // left as it was
}

TEST_F(HorolanTest, EveryPaintSetsAndDrawsTheCaptionOfThatMoment) {
  ShowAndSettle();
  EXPECT_EQ(label->GetText(), "5 March, 2027  02:07 pm");
  EXPECT_EQ(Shown(), "5 March, 2027  02:07 pm");
  clock.SetWallTime(At(2027, 3, 5, 14, 9));
  label->Invalidate();  // the control uncovered, say: no tick needed
  app.ServePaints();
  EXPECT_EQ(Shown(), "5 March, 2027  02:09 pm");
}

TEST_F(HorolanTest, TicksRequestOnePaintPerMinuteAndNoneWithinIt) {
  ShowAndSettle();
  const int paints = Testing::PaintCount(*label);
  clock.Advance(29s);
  EXPECT_EQ(Testing::PaintCount(*label), paints);
  // From 14:07:29 to 15:07:29 the minute changes 60 times, so of the ticks 30 seconds apart only
  // those that find a new minute lead to a paint.
  clock.Advance(1h);
  EXPECT_EQ(Testing::PaintCount(*label), paints + 60);
  EXPECT_EQ(Shown(), "5 March, 2027  03:07 pm");
}

TEST_F(HorolanTest, WithTheDateAloneTicksRequestOnePaintADay) {
  label->SetShowTime(false);
  ShowAndSettle();
  const int paints = Testing::PaintCount(*label);
  clock.Advance(24h);
  EXPECT_EQ(Testing::PaintCount(*label), paints + 1);
  EXPECT_EQ(Shown(), "6 March, 2027");
}

TEST_F(HorolanTest, ATickAcrossMidnightKeepsTheNewDayAsTheLastTexts) {
  clock.SetWallTime(At(2027, 3, 5, 23, 59, 40));
  ShowAndSettle();
  ASSERT_EQ(Probe::DateStr(*label), "5 March, 2027");
  clock.Skip(30s);  // 00:00:10 on the 6th, the tick due and no paint served yet
  EXPECT_EQ(app.DeliverDueTimers(), 1);
  EXPECT_TRUE(app.IsPending(*label));
  // The tick itself rebuilds both texts, so they already read the 6th while the paint is still
  // pending.
  EXPECT_EQ(Probe::DateStr(*label), "6 March, 2027");
  EXPECT_EQ(Probe::TimeStr(*label), "00:00 am");
}

TEST_F(HorolanTest, APaintShowsTheMinuteOfThePaintNotOfTheTick) {
  ShowAndSettle();
  clock.Skip(60s);  // 14:08:00, two ticks due
  // Both due ticks arrive as one call, which requests the paint; the clock then moves on before
  // that paint is served.
  EXPECT_EQ(app.DeliverDueTimers(), 1);
  EXPECT_TRUE(app.IsPending(*label));
  clock.SetWallTime(At(2027, 3, 5, 14, 9, 10));
  app.ServePaints();
  EXPECT_EQ(Shown(), "5 March, 2027  02:09 pm");
}

TEST_F(HorolanTest, ASettingShowsAtTheNextPaintWithoutATick) {
  ShowAndSettle();
  label->SetTimeFmt24hr(true);
  app.ServePaints();
  EXPECT_EQ(Shown(), "5 March, 2027  14:07");
  label->SetTimeSep(".");
  label->SetDateFmtUK(false);
  app.ServePaints();
  EXPECT_EQ(Shown(), "March 5 2027  14.07");
}

TEST_F(HorolanTest, ATextPutInFromOutsideIsReplacedAtTheNextPaint) {
  ShowAndSettle();
  label->SetText("tampered");
  app.ServePaints();
  EXPECT_EQ(label->GetText(), "5 March, 2027  02:07 pm");
}

TEST_F(HorolanTest, WithNothingShownAPaintSetsTheEmptyTextAndTicksAskForNothing) {
  label->SetShowDate(false);
  label->SetShowTime(false);
  ShowAndSettle();
  EXPECT_EQ(label->GetText(), "");
  // Twenty ticks fall in the ten minutes, and each finds the empty caption equal to the text
  // already set.
  const int invalidates = Testing::InvalidateCount(*label);
  clock.Advance(10min);
  EXPECT_EQ(Testing::InvalidateCount(*label), invalidates);
  EXPECT_TRUE(Probe::DateStr(*label).IsEmpty());
  EXPECT_TRUE(Probe::TimeStr(*label).IsEmpty());
}

TEST_F(HorolanTest, OnAHiddenFormEveryStaleTickAsksAgainAndShowingBringsItCurrent) {
  ShowAndSettle();
  form.Hide();
  const int paints = Testing::PaintCount(*label);
  const int invalidates = Testing::InvalidateCount(*label);
  clock.Advance(2min);  // ticks at :30 (current), 08:00, 08:30, 09:00 (stale)
  EXPECT_EQ(Testing::PaintCount(*label), paints);
  EXPECT_EQ(Testing::InvalidateCount(*label), invalidates + 3);
  form.Show();
  app.ServePaints();
  EXPECT_EQ(Shown(), "5 March, 2027  02:09 pm");
}

TEST_F(HorolanTest, TheTickHandlerIgnoresItsSender) {
  ShowAndSettle();
  clock.SetWallTime(At(2027, 3, 5, 14, 8));
  // No paint is served between the two calls, so the label still holds the 14:07 text and the
  // second call asks again, although the first has already rebuilt the kept texts.
  for (System::TObject* sender :
       {static_cast<System::TObject*>(nullptr), static_cast<System::TObject*>(&form)}) {
    const int invalidates = Testing::InvalidateCount(*label);
    label->Update(sender);
    EXPECT_EQ(Testing::InvalidateCount(*label), invalidates + 1);
  }
}
