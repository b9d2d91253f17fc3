/*
 * Checks the component as a class: its defaults, its type information, its setters, and the life
 * of the timer it owns. The tests work on the fixture's label and form, read private state through
 * Probe, and count repaint requests with InvalidateCount. Time is the fixture's manual clock, so a
 * tick comes only when a test advances it or calls the handler itself. Tests that depend on a
 * painted text call ShowAndSettle first, so that what they count afterwards is their own doing.
 */
#include <gmock/gmock.h>

#include "HorolanFixture.hpp"
#include "vcl/TypInfo.hpp"

using Horlan::THorolan;
using testing::ElementsAre;

TEST_F(HorolanTest, ANewComponentHasItsDefaultsAndARunningTimer) {
  EXPECT_TRUE(label->DateFmtUK());
  EXPECT_TRUE(label->ShowDate());
  EXPECT_TRUE(label->ShowTime());
  EXPECT_FALSE(label->TimeFmt24hr());
  EXPECT_EQ(label->TimeSep(), ":");
  EXPECT_TRUE(label->Visible());
  EXPECT_TRUE(Probe::DateStr(*label).IsEmpty());
  EXPECT_TRUE(Probe::TimeStr(*label).IsEmpty());

  ExtCtrls::TTimer* timer = Probe::Timer(*label);
  // An assertion that ends the test, because the lines below dereference the timer.
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->Enabled());
  // In milliseconds: two ticks a minute, so a shown minute is at most about 30 seconds behind.
  EXPECT_EQ(timer->Interval(), 30000u);
  EXPECT_EQ(timer->OnTimer(), Classes::TNotifyEvent(label, &THorolan::Update));
  EXPECT_EQ(timer->Owner(), label);
  EXPECT_EQ(label->Owner(), &form);
  EXPECT_EQ(label->GetText(), "");  // no text is built before the first paint
}

TEST_F(HorolanTest, TheClassKnowsItsNameModuleAndBase) {
  EXPECT_EQ(label->ClassName(), "THorolan");
  EXPECT_EQ(THorolan::ClassInfo.UnitName, "Horlan");
  EXPECT_EQ(THorolan::ClassInfo.Parent, &StdCtrls::TCustomLabel::ClassInfo);
  EXPECT_TRUE(label->InheritsFrom(Controls::TGraphicControl::ClassInfo));
  // Made through the class record alone, as a form reader would make it; deleting it here takes it
  // off the form before the fixture ends.
  Classes::TComponent* made = THorolan::ClassInfo.Create(&form);
  EXPECT_EQ(made->ClassName(), "THorolan");  // the virtual constructor makes the real class
  delete made;
}

TEST_F(HorolanTest, PublishesFifteenPropertiesWithTheirDefaultsAndStoredRules) {
  const auto props = TypInfo::GetPropList(THorolan::ClassInfo);
  std::vector<std::string_view> names;
  for (const auto* p : props) names.push_back(p->Name);
  // The order is checked too: the eight inherited properties come first, then the component's own
  // seven by name.
  EXPECT_THAT(names, ElementsAre("Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint",
                                 "DateFmtUK", "Font", "ShowDate", "ShowTime", "TimeFmt24hr",
                                 "TimeSep", "Visible"));

  using TKind = TypInfo::TPropDefault::TKind;
  struct TExpected {
    std::string_view name;
    TypInfo::TTypeKind type;
    TKind defaultKind;
    std::int64_t defaultValue;
  };
  const TExpected own[] = {
      {"DateFmtUK", TypInfo::TTypeKind::Boolean, TKind::Ordinal, 1},
      {"Font", TypInfo::TTypeKind::Class, TKind::None, 0},
      {"ShowDate", TypInfo::TTypeKind::Boolean, TKind::Ordinal, 1},
      {"ShowTime", TypInfo::TTypeKind::Boolean, TKind::Ordinal, 1},
      {"TimeFmt24hr", TypInfo::TTypeKind::Boolean, TKind::Ordinal, 0},
      {"TimeSep", TypInfo::TTypeKind::String, TKind::None, 0},
      {"Visible", TypInfo::TTypeKind::Boolean, TKind::Ordinal, 1},
  };
  for (const TExpected& e : own) {
    SCOPED_TRACE(std::string(e.name));
    const TypInfo::TPropInfo* p = TypInfo::GetPropInfo(THorolan::ClassInfo, e.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PropType->Kind, e.type);
    EXPECT_EQ(p->Default.Kind, e.defaultKind);
    // Where the kind is None, the ordinal is expected to stay 0.
    EXPECT_EQ(p->Default.Ordinal, e.defaultValue);
    // A new component is at every recorded default; TimeSep records none.
    if (e.defaultKind == TKind::Ordinal) {
      EXPECT_TRUE(TypInfo::IsDefaultValue(*label, *p));
    }
  }
  const auto* font = TypInfo::GetPropInfo(THorolan::ClassInfo, "Font");
  const auto* timeSep = TypInfo::GetPropInfo(THorolan::ClassInfo, "TimeSep");
  EXPECT_FALSE(font->Stored(*label));  // the font is stored once it differs from its parent's
  label->Font()->SetName("Arial");
  EXPECT_TRUE(font->Stored(*label));
  // TimeSep still holds its initial text here and is stored all the same, since it has no recorded
  // default to be compared with.
  EXPECT_TRUE(timeSep->Stored(*label));
  // std::get throws if the value is held as another type, so this checks the type as well as the
  // text.
  EXPECT_EQ(std::get<System::AnsiString>(timeSep->Get(*label)), ":");
}

// Four of the five cases set the value the label already has; only ShowDate changes. The cases
// share one label, so the date stays hidden from the second case on.
TEST_F(HorolanTest, EverySetterStoresItsValueAndRequestsARepaintEvenForTheSameValue) {
  struct TSetterCase {
    const char* name;
    void (*set)(THorolan&);
    bool (*check)(const THorolan&);
  };
  const TSetterCase cases[] = {
      {"DateFmtUK", [](THorolan& l) { l.SetDateFmtUK(true); },
       [](const THorolan& l) { return l.DateFmtUK(); }},
      {"ShowDate", [](THorolan& l) { l.SetShowDate(false); },
       [](const THorolan& l) { return !l.ShowDate(); }},
      {"ShowTime", [](THorolan& l) { l.SetShowTime(true); },
       [](const THorolan& l) { return l.ShowTime(); }},
      {"TimeFmt24hr", [](THorolan& l) { l.SetTimeFmt24hr(false); },
       [](const THorolan& l) { return !l.TimeFmt24hr(); }},
      {"TimeSep", [](THorolan& l) { l.SetTimeSep(":"); },
       [](const THorolan& l) { return l.TimeSep() == ":"; }},
  };
  ShowAndSettle();
  for (const TSetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = Testing::InvalidateCount(*label);
    // The address of the text's buffer, not its characters: a text rebuilt with the same
    // characters would normally sit elsewhere, which a comparison of contents would miss.
    const char* timeText = Probe::TimeStr(*label).c_str();
    c.set(*label);
    EXPECT_TRUE(c.check(*label));
    EXPECT_EQ(Testing::InvalidateCount(*label), before + 1);
    EXPECT_TRUE(app.IsPending(*label));
    EXPECT_EQ(Probe::TimeStr(*label).c_str(), timeText);  // no setter builds a text itself
    // Clears the pending paint, so that the next case's IsPending can only come from its own
    // setter.
    app.ServePaints();
  }
}

TEST_F(HorolanTest, TheSeparatorIsSharedWithTheCallerAndTakenAsItIs) {
  const System::AnsiString dots(" .:. ");
  label->SetTimeSep(dots);
  // One reference is the local variable's and the other the label's; the equal addresses below
  // show that both use one block.
  EXPECT_EQ(dots.RefCount(), 2);
  EXPECT_EQ(label->TimeSep().c_str(), dots.c_str());
  EXPECT_EQ(dots, " .:. ");

  label->SetTimeSep("");
  EXPECT_EQ(dots.RefCount(), 1);  // the component let go of the old text
  EXPECT_TRUE(label->TimeSep().IsEmpty());
}

namespace {

// Sees the timer leave the owner it shares with it, and its own end.
class TWitness : public Classes::TComponent {
 public:
  // The list is held by reference and written to from the destructor, so it must outlive the
  // witness.
  TWitness(Classes::TComponent* owner, const void* timer, std::vector<std::string>& seen)
      : TComponent(owner), FTimer(timer), FSeen(seen) {
    WatchFellowComponents();
  }
  ~TWitness() override { FSeen.push_back("witness destroyed"); }
  void Notification(Classes::TComponent* c, Classes::TOperation op) override {
    if (op == Classes::TOperation::opRemove && c == FTimer)
      FSeen.push_back("timer removed");
  }

 private:
  // Kept as a bare address because it is only compared, never dereferenced, and so may outlast the
  // timer.
  const void* FTimer;
  std::vector<std::string>& FSeen;
};

}  // namespace

TEST_F(HorolanTest, DestroyFreesTheTimerOnceAndFirstThenNothingTicks) {
  std::vector<std::string> seen;
  // Owned by the label, which frees it. It joins after the timer and must still be alive when the
  // timer goes: had it been destroyed first, "timer removed" would be absent from the list, and a
  // second removal would add a second line.
  new TWitness(label, Probe::Timer(*label), seen);
  ShowAndSettle();
  delete label;
  EXPECT_THAT(seen, ElementsAre("timer removed", "witness destroyed"));
  EXPECT_EQ(form.ComponentCount(), 0);
  // Five minutes span ten intervals of 30 seconds, so a timer left running would certainly fall
  // due.
  clock.Advance(std::chrono::minutes(5));  // a tick now would reach a freed component
  EXPECT_EQ(form.ControlCount(), 0);
}

TEST_F(HorolanTest, ATimerThatCannotBeHadFailsConstructionAndLeavesNothingBehind) {
  {
    // The inner block ends the shortage before the next component is made; otherwise that
    // construction would fail too.
    const Testing::TTimerShortage shortage;
    EXPECT_THROW(new THorolan(&form), System::EOutOfResources);
  }
  EXPECT_EQ(form.ComponentCount(), 1);  // only the fixture's label
  auto* next = new THorolan(&form);
  EXPECT_NE(Probe::Timer(*next), nullptr);
  delete next;
}

// Two overloads are told apart here: the inherited one without arguments and the tick handler,
// which takes a sender. SetWallTime moves no timer, so no tick can notice 14:08 before the handler
// is called by hand.
TEST_F(HorolanTest, TheInheritedUpdateKeepsThePlatformsBehaviour) {
  ShowAndSettle();
  EXPECT_EQ(Shown(), "5 March, 2027  02:07 pm");
  clock.SetWallTime(At(2027, 3, 5, 14, 8));
  const int invalidates = Testing::InvalidateCount(*label);
  label->Update();  // paints what is pending, which is nothing: it does not check the clock
  EXPECT_EQ(Testing::InvalidateCount(*label), invalidates);
  EXPECT_EQ(Probe::TimeStr(*label), "02:07 pm");
  label->Update(nullptr);  // the tick handler does
  // The handler finds that 02:07 is no longer current and asks for exactly one repaint.
  EXPECT_EQ(Testing::InvalidateCount(*label), invalidates + 1);
}
