#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "vcl/Backends.hpp"
#include "vcl/ExtCtrls.hpp"
#include "vcl/Forms.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;

namespace {

class TTickCounter : public Classes::TComponent {
 public:
  using TComponent::TComponent;
  void Tick(System::TObject* sender) {
    ++ticks;
    lastSender = sender;
  }
  int ticks = 0;
  System::TObject* lastSender = nullptr;
};

// A label that counts its paints and can ask for another paint from inside one.
class TProbeLabel : public StdCtrls::TCustomLabel {
 public:
  using TCustomLabel::TCustomLabel;
  bool invalidateWhilePainting = false;
  int depth = 0;
  int maxDepth = 0;

 protected:
  void Paint() override {
    maxDepth = std::max(maxDepth, ++depth);
    if (invalidateWhilePainting)
      Invalidate();
    TCustomLabel::Paint();
    --depth;
  }
};

class MessageLoop : public testing::Test {
 protected:
  Testing::TManualClock clock{SysUtils::EncodeDate(2027, 3, 5)};
  Forms::TForm form{nullptr};
  Forms::TApplication& app = Forms::Application();
  Backends::THeadlessBackend& screen = Testing::UseHeadlessScreen();
};

}  // namespace

TEST_F(MessageLoop, ATimerTicksOncePerIntervalWithItselfAsSender) {
  TTickCounter counter(nullptr);
  ExtCtrls::TTimer timer(&counter);
  timer.SetInterval(500);
  timer.SetOnTimer(Classes::TNotifyEvent(&counter, &TTickCounter::Tick));
  clock.Advance(499ms);
  EXPECT_EQ(counter.ticks, 0);
  clock.Advance(1ms);
  EXPECT_EQ(counter.ticks, 1);
  EXPECT_EQ(counter.lastSender, &timer);
  clock.Advance(10s);
  EXPECT_EQ(counter.ticks, 21);
}

// A timer whose class has a Timer of its own gets every tick there, the first and the later
// ones alike; a plain timer beside it still calls its handler at each of its ticks.
TEST_F(MessageLoop, ATimerOfAClassWithItsOwnTimerGetsEveryTickThere) {
  class TOwnTimer : public ExtCtrls::TTimer {
   public:
    using TTimer::TTimer;
    void Timer() override { ++ownTicks; }
    int ownTicks = 0;
  };
  TTickCounter counter(nullptr);
  TOwnTimer own(&counter);
  ExtCtrls::TTimer plain(&counter);
  for (ExtCtrls::TTimer* timer : {static_cast<ExtCtrls::TTimer*>(&own), &plain}) {
    timer->SetInterval(100);
    timer->SetOnTimer(Classes::TNotifyEvent(&counter, &TTickCounter::Tick));
  }
  clock.Advance(100ms);
  EXPECT_EQ(own.ownTicks, 1);
  EXPECT_EQ(counter.ticks, 1);  // the plain timer's alone: the own Timer calls no handler
  clock.Advance(200ms);
  EXPECT_EQ(own.ownTicks, 3);
  EXPECT_EQ(counter.ticks, 3);
}

TEST_F(MessageLoop, ATimerRunsOnlyEnabledWithAnIntervalAndAHandler) {
  TTickCounter counter(nullptr);
  ExtCtrls::TTimer timer(nullptr);
  clock.Advance(5s);  // no handler yet
  timer.SetOnTimer(Classes::TNotifyEvent(&counter, &TTickCounter::Tick));
  timer.SetEnabled(false);
  clock.Advance(5s);
  timer.SetEnabled(true);
  timer.SetInterval(0);
  clock.Advance(5s);
  EXPECT_EQ(counter.ticks, 0);
  timer.SetInterval(1000);
  clock.Advance(5s);
  EXPECT_EQ(counter.ticks, 5);
}

TEST_F(MessageLoop, ALateTimerGetsOneTickNotOnePerMissedInterval) {
  TTickCounter counter(nullptr);
  ExtCtrls::TTimer timer(nullptr);
  timer.SetOnTimer(Classes::TNotifyEvent(&counter, &TTickCounter::Tick));
  clock.Skip(10s);  // the loop was not running, as across a suspend
  EXPECT_EQ(app.DeliverDueTimers(), 1);
  EXPECT_EQ(counter.ticks, 1);
  clock.Advance(999ms);
  EXPECT_EQ(counter.ticks, 1);
  clock.Advance(1ms);
  EXPECT_EQ(counter.ticks, 2);
}

TEST_F(MessageLoop, AFreedTimerNeverTicksAgain) {
  TTickCounter counter(nullptr);
  auto* timer = new ExtCtrls::TTimer(&counter);
  timer->SetOnTimer(Classes::TNotifyEvent(&counter, &TTickCounter::Tick));
  clock.Advance(1s);
  delete timer;
  clock.Advance(10s);
  EXPECT_EQ(counter.ticks, 1);
  EXPECT_EQ(counter.ComponentCount(), 0);
}

// Two timers of one interval, started together, and what their handlers do to each other.
class TTimerPair : public Classes::TComponent {
 public:
  explicit TTimerPair(unsigned interval)
      : TComponent(nullptr), first(new ExtCtrls::TTimer(this)), second(new ExtCtrls::TTimer(this)) {
    first->SetInterval(interval);
    second->SetInterval(interval);
    first->SetOnTimer(Classes::TNotifyEvent(this, &TTimerPair::FirstTick));
    second->SetOnTimer(Classes::TNotifyEvent(this, &TTimerPair::SecondTick));
  }
  void FirstTick(System::TObject*) {
    ++firstTicks;
    if (firstStopsSecond)
      second->SetEnabled(false);
  }
  void SecondTick(System::TObject*) { ++secondTicks; }

  ExtCtrls::TTimer* first;
  ExtCtrls::TTimer* second;
  bool firstStopsSecond = false;
  int firstTicks = 0;
  int secondTicks = 0;
};

// How ticks are delivered when timers fall due together or late. Each row moves the clock in
// steps and says how many ticks each timer has had after each step.
TEST_F(MessageLoop, TimersFollowTheRulesOfDelivery) {
  struct TStep {
    std::chrono::milliseconds skip;  // moved on without delivering, as while the loop was busy
    std::chrono::milliseconds advance;
    int firstTicks;
    int secondTicks;
  };
  struct TCase {
    const char* rule;
    bool firstStopsSecond;
    std::vector<TStep> steps;
  };
  const TCase cases[] = {
      {"both due in one round: each gets its tick", false, {{0ms, 1000ms, 1, 1}}},
      {"a timer stopped by another's handler in the same round never gets that tick",
       true,
       {{0ms, 1000ms, 1, 0}, {0ms, 5000ms, 6, 0}}},
      {"the next tick comes one interval after the delivery, not after the due time",
       false,
       {{1300ms, 0ms, 1, 1}, {0ms, 999ms, 1, 1}, {0ms, 1ms, 2, 2}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.rule);
    TTimerPair pair(1000);
    pair.firstStopsSecond = c.firstStopsSecond;
    for (const TStep& step : c.steps) {
      clock.Skip(step.skip);
      clock.Advance(step.advance);
      EXPECT_EQ(pair.firstTicks, step.firstTicks);
      EXPECT_EQ(pair.secondTicks, step.secondTicks);
    }
  }
}

TEST_F(MessageLoop, ATimerThatCannotBeHadRaisesAndLeavesNothingBehind) {
  TTickCounter owner(nullptr);
  {
    const Testing::TTimerShortage shortage;
    EXPECT_THROW(new ExtCtrls::TTimer(&owner), System::EOutOfResources);
  }
  EXPECT_EQ(owner.ComponentCount(), 0);
  ExtCtrls::TTimer next(&owner);  // the shortage was one timer
  EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST_F(MessageLoop, InvalidateOnlyMarksAndPaintsAreCoalesced) {
  Testing::TCounted<StdCtrls::TCustomLabel> label(nullptr);
  label.SetParent(&form);
  form.Show();
  app.ServePaints();
  const int before = Testing::PaintCount(label);
  label.Invalidate();
  label.Invalidate();
  label.Invalidate();
  EXPECT_EQ(Testing::PaintCount(label), before);
  EXPECT_EQ(app.ServePaints(), 1);
  EXPECT_EQ(Testing::PaintCount(label), before + 1);
  EXPECT_EQ(app.ServePaints(), 0);
}

TEST_F(MessageLoop, APaintRequestedWhilePaintingIsServedAfterThatPaint) {
  TProbeLabel label(nullptr);
  label.SetParent(&form);
  form.Show();
  app.ServePaints();
  label.invalidateWhilePainting = true;
  label.Invalidate();
  EXPECT_EQ(app.ServePaints(), 1);
  EXPECT_TRUE(app.IsPending(label));
  EXPECT_EQ(app.ServePaints(), 1);
  EXPECT_EQ(label.maxDepth, 1);
}

TEST_F(MessageLoop, ControlsOnAHiddenFormWaitUntilItIsShown) {
  Testing::TCounted<StdCtrls::TCustomLabel> label(nullptr);
  label.SetParent(&form);
  label.SetText("waiting");
  EXPECT_EQ(app.ServePaints(), 0);
  EXPECT_EQ(Testing::PaintCount(label), 0);
  form.Show();
  app.ServePaints();
  EXPECT_EQ(Testing::PaintCount(label), 1);
  EXPECT_EQ(screen.LastText(label), "waiting");
}

TEST_F(MessageLoop, TextIsReturnedExactlyAndAnEqualTextChangesNothing) {
  Testing::TCounted<StdCtrls::TCustomLabel> label(nullptr);
  label.SetParent(&form);
  form.Show();
  const System::AnsiString text("5 March, 2027  02:07 pm");
  label.SetText(text);
  EXPECT_EQ(label.GetText(), text);
  app.ServePaints();
  const int invalidates = Testing::InvalidateCount(label);
  label.SetText(System::AnsiString("5 March, 2027  02:07 pm"));
  EXPECT_EQ(Testing::InvalidateCount(label), invalidates);
  EXPECT_FALSE(app.IsPending(label));
}

TEST_F(MessageLoop, ALabelDrawsItsTextInItsFontAndTakesItsSize) {
  StdCtrls::TCustomLabel label(nullptr);
  label.SetParent(&form);
  label.SetBounds(8, 16, 1, 1);
  label.Font()->SetColor(Graphics::clRed);
  label.SetText("12:05");
  form.Show();
  app.ServePaints();
  const auto ops = screen.LastPaint(label);
  const auto text = std::find_if(ops.begin(), ops.end(), [](const auto& op) {
    return op.Kind == Backends::THeadlessBackend::TDrawOp::TKind::Text;
  });
  ASSERT_NE(text, ops.end());
  EXPECT_EQ(text->Text, "12:05");
  EXPECT_EQ(text->Font.Color, Graphics::clRed);
  EXPECT_EQ(text->Rect.Left, 8);
  EXPECT_EQ(text->Rect.Top, 16);
  EXPECT_EQ(label.Width(), text->Rect.Width());
  EXPECT_EQ(label.Height(), text->Rect.Height());
}

TEST_F(MessageLoop, UpdatePaintsWhatIsPendingNowAndNothingElse) {
  Testing::TCounted<StdCtrls::TCustomLabel> label(nullptr);
  label.SetParent(&form);
  form.Show();
  app.ServePaints();
  label.Update();
  EXPECT_EQ(Testing::PaintCount(label), 1);
  label.SetText("now");
  label.Update();
  EXPECT_EQ(Testing::PaintCount(label), 2);
  EXPECT_EQ(screen.LastText(label), "now");
}

namespace {

// A label whose paint can fail, or free another control first.
class TTroubleLabel : public StdCtrls::TCustomLabel {
 public:
  using TCustomLabel::TCustomLabel;
  bool fail = false;
  Controls::TControl* freeFirst = nullptr;

 protected:
  void Paint() override {
    if (freeFirst)
      System::Free(std::exchange(freeFirst, nullptr));
    if (fail)
      throw System::EInvalidOperation("paint failed");
    TCustomLabel::Paint();
  }
};

}  // namespace

TEST_F(MessageLoop, APaintThatFailsLeavesItselfAndTheRestOfItsRoundMarked) {
  TTroubleLabel failing(nullptr);
  StdCtrls::TCustomLabel after(nullptr);
  failing.SetParent(&form);
  after.SetParent(&form);
  form.Show();
  app.ServePaints();
  failing.fail = true;
  failing.Invalidate();
  after.Invalidate();
  EXPECT_THROW(app.ServePaints(), System::EInvalidOperation);
  EXPECT_TRUE(app.IsPending(failing));
  EXPECT_TRUE(app.IsPending(after));
  failing.fail = false;
  EXPECT_EQ(app.ServePaints(), 2);
  EXPECT_FALSE(app.IsPending(failing));
  EXPECT_FALSE(app.IsPending(after));
}

TEST_F(MessageLoop, AControlFreedByAnEarlierPaintOfTheRoundIsLeftOut) {
  TTroubleLabel first(nullptr);
  auto* doomed = new StdCtrls::TCustomLabel(nullptr);
  first.SetParent(&form);
  doomed->SetParent(&form);
  form.Show();
  app.ServePaints();
  first.freeFirst = doomed;
  first.Invalidate();
  doomed->Invalidate();
  EXPECT_EQ(app.ServePaints(), 1);  // under AddressSanitizer, a paint of the freed label fails
  EXPECT_EQ(app.ServePaints(), 0);
}

namespace {

// The headless screen, but a wait that cannot be had: as when the system refuses the timer of
// the loop. A second wait ends the run, so that a loop that went on after the first stops.
class TFailingWait final : public Controls::TBackend {
 public:
  Graphics::TSurface& Screen() override { return FScreen.Screen(); }
  Graphics::TSurface& BeginPaint(const Controls::TControl& control) override {
    return FScreen.BeginPaint(control);
  }
  void EndPaint(const Controls::TControl& control) override { FScreen.EndPaint(control); }
  void Wait(std::optional<std::int64_t>) override {
    if (++waits > 1) {
      Forms::Application().Terminate();
      return;
    }
    throw System::Exception("Cannot set the timer of the message loop: Invalid argument");
  }
  int waits = 0;

 private:
  Backends::THeadlessBackend FScreen;
};

}  // namespace

// A wait that fails is no handler's error: the loop cannot go on, and ends with it once rather
// than failing again at once for ever.
TEST_F(MessageLoop, AWaitThatFailsEndsTheRunWithItsError) {
  auto owned = std::make_unique<TFailingWait>();
  TFailingWait& failing = *owned;
  app.SetBackend(std::move(owned));
  EXPECT_THROW(app.Run(), System::Exception);
  EXPECT_EQ(failing.waits, 1);
  Testing::UseHeadlessScreen();
}
