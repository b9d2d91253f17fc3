/*
 * Checks the exact wording of the date, time and caption texts, mostly by setting the wall clock
 * and calling the builders directly on a label whose form is not shown. A setting stays on the
 * label from one case to the next, so the loops choose the format again before each reading. Later
 * tests cover what must leave a text alone: the other part's settings, seconds and the process's
 * locale. The last one shows the form, because it compares the painted caption with what Update
 * finds.
 */
#include <clocale>
#include <cstdio>
#include <locale>

#include "HorolanFixture.hpp"

using Horlan::THorolan;

namespace {

// One hour with its expected text at seven minutes past, on either clock. The twelve-hour text
// takes 12 off from 13 on, so 13 gives 01, while 0 stays 00 and 12 stays 12.
struct THourCase {
  std::uint16_t hour;
  const char* twelveHour;
  const char* twentyFourHour;
};

// Noon and the hours after it are pm; midnight shows as 00 am.
constexpr THourCase Hours[] = {
    {0, "00:07 am", "00:07"},  {1, "01:07 am", "01:07"},  {2, "02:07 am", "02:07"},
    {3, "03:07 am", "03:07"},  {4, "04:07 am", "04:07"},  {5, "05:07 am", "05:07"},
    {6, "06:07 am", "06:07"},  {7, "07:07 am", "07:07"},  {8, "08:07 am", "08:07"},
    {9, "09:07 am", "09:07"},  {10, "10:07 am", "10:07"}, {11, "11:07 am", "11:07"},
    {12, "12:07 pm", "12:07"}, {13, "01:07 pm", "13:07"}, {14, "02:07 pm", "14:07"},
    {15, "03:07 pm", "15:07"}, {16, "04:07 pm", "16:07"}, {17, "05:07 pm", "17:07"},
    {18, "06:07 pm", "18:07"}, {19, "07:07 pm", "19:07"}, {20, "08:07 pm", "20:07"},
    {21, "09:07 pm", "21:07"}, {22, "10:07 pm", "22:07"}, {23, "11:07 pm", "23:07"},
};

constexpr const char* Months[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};

}  // namespace

TEST_F(HorolanTest, TheTimeTextForEveryHourOnBothClocks) {
  for (const THourCase& c : Hours) {
    SCOPED_TRACE(c.hour);
    // The 42 seconds must leave the minute at 07, neither shown nor rounded up.
    clock.SetWallTime(At(2027, 3, 5, c.hour, 7, 42));
    label->SetTimeFmt24hr(false);
    EXPECT_EQ(label->GetTimeStr(), c.twelveHour);
    label->SetTimeFmt24hr(true);
    EXPECT_EQ(label->GetTimeStr(), c.twentyFourHour);
  }
}

TEST_F(HorolanTest, MinutesAlwaysShowTwoDigits) {
  label->SetTimeFmt24hr(true);
  for (std::uint16_t minute = 0; minute < 60; ++minute) {
    clock.SetWallTime(At(2027, 3, 5, 9, minute));
    char expected[8];
    std::snprintf(expected, sizeof expected, "09:%02u", static_cast<unsigned>(minute));
    EXPECT_EQ(label->GetTimeStr(), expected);
  }
}

TEST_F(HorolanTest, TheSeparatorIsInsertedWholeWhateverItsLength) {
  const struct {
    const char* separator;
    const char* twelveHour;
    const char* twentyFourHour;
  } cases[] = {
      {"", "0207 pm", "1407"},
      {".", "02.07 pm", "14.07"},
      {" h ", "02 h 07 pm", "14 h 07"},
      {"--------------------", "02--------------------07 pm", "14--------------------07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.separator);
    label->SetTimeSep(c.separator);
    label->SetTimeFmt24hr(false);
    EXPECT_EQ(label->GetTimeStr(), c.twelveHour);
    label->SetTimeFmt24hr(true);
    EXPECT_EQ(label->GetTimeStr(), c.twentyFourHour);
  }
}

TEST_F(HorolanTest, TheDateTextForEveryMonthInBothOrders) {
  for (std::uint16_t month = 1; month <= 12; ++month) {
    SCOPED_TRACE(month);
    const std::string name = Months[month - 1];
    clock.SetWallTime(At(2027, month, 5, 12, 0));
    label->SetDateFmtUK(true);
    const System::AnsiString dayFirst = label->GetDateStr();
    EXPECT_EQ(dayFirst, "5 " + name + ", 2027");
    label->SetDateFmtUK(false);
    const System::AnsiString monthFirst = label->GetDateStr();
    EXPECT_EQ(monthFirst, name + " 5 2027");
    // The one character more is the comma: "5 March, 2027" has 13 characters and "March 5 2027"
    // has 12.
    EXPECT_EQ(dayFirst.Length(), monthFirst.Length() + 1);
  }
}

TEST_F(HorolanTest, DaysAndYearsShowTheirDigitsUnpadded) {
  const struct {
    std::uint16_t year, month, day;
    const char* dayFirst;
    const char* monthFirst;
  } cases[] = {
      {2027, 1, 1, "1 January, 2027", "January 1 2027"},
      {2027, 9, 9, "9 September, 2027", "September 9 2027"},
      {2027, 9, 10, "10 September, 2027", "September 10 2027"},
      {2027, 12, 31, "31 December, 2027", "December 31 2027"},
      {2028, 2, 29, "29 February, 2028", "February 29 2028"},
      {1, 1, 1, "1 January, 1", "January 1 1"},
      {987, 6, 15, "15 June, 987", "June 15 987"},
      {9999, 12, 31, "31 December, 9999", "December 31 9999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dayFirst);
    clock.SetWallTime(At(c.year, c.month, c.day, 0, 0));
    label->SetDateFmtUK(true);
    EXPECT_EQ(label->GetDateStr(), c.dayFirst);
    label->SetDateFmtUK(false);
    EXPECT_EQ(label->GetDateStr(), c.monthFirst);
  }
}

TEST_F(HorolanTest, EachBuilderKeepsItsLastTextAndLeavesTheOthersAlone) {
  const System::AnsiString date = label->GetDateStr();
  EXPECT_EQ(Probe::DateStr(*label), date);
  // No paint has built a caption on this unshown form, so the time text stays empty until
  // GetTimeStr is called.
  EXPECT_TRUE(Probe::TimeStr(*label).IsEmpty());
  const System::AnsiString time = label->GetTimeStr();
  EXPECT_EQ(Probe::TimeStr(*label), time);
  EXPECT_EQ(Probe::DateStr(*label), date);

  label->SetTimeFmt24hr(true);
  label->SetTimeSep("h");
  EXPECT_EQ(label->GetDateStr(), date);  // time settings leave the date as it was
  label->SetDateFmtUK(false);
  EXPECT_EQ(label->GetTimeStr(), "14h07");  // the date order leaves the time as it was
}

TEST_F(HorolanTest, SecondsAloneNeverChangeAText) {
  clock.SetWallTime(At(2027, 3, 5, 14, 7, 0));
  const System::AnsiString first = label->NewCaption();
  // A date-time counts in days, so 999 milliseconds are added as a fraction of a day. That gives
  // 14:07:59.999, which a builder that rounded would show as 02:08 pm.
  clock.SetWallTime(At(2027, 3, 5, 14, 7, 59) + 999.0 / SysUtils::MSecsPerDay);
  EXPECT_EQ(label->NewCaption(), first);
}

namespace {

// Digits grouped in threes with a point, as some regional settings have it.
struct TGroupedDigits : std::numpunct<char> {
  char do_thousands_sep() const override { return '.'; }
  // Groups of three: a number formatted through this locale would turn the year 2027 into 2.027.
  std::string do_grouping() const override { return "\3"; }
  char do_decimal_point() const override { return ','; }
};

}  // namespace

TEST_F(HorolanTest, TheTextsAreTheSameWhateverTheRegionalSettings) {
  const System::AnsiString before = label->NewCaption();
  // The new locale owns the facet and deletes it in the end. The global call returns the locale it
  // replaces, kept here for the way back.
  const std::locale saved = std::locale::global(std::locale(std::locale(), new TGroupedDigits));
  // Copied into a string because a later setlocale call may overwrite what the returned pointer
  // refers to.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C.UTF-8");
  const System::AnsiString during = label->NewCaption();
  // Both settings belong to the whole process, so they are put back before the texts are compared
  // and later tests run as before.
  std::setlocale(LC_ALL, savedC.c_str());
  std::locale::global(saved);
  EXPECT_EQ(before, "5 March, 2027  02:07 pm");
  EXPECT_EQ(during, before);
}

// A caption of ordinary settings is written on the stack; a long separator takes it past that
// room, at the edge or well beyond, and it is shown and compared whole all the same.
TEST_F(HorolanTest, ALongTimeSeparatorIsShownAndComparedWhole) {
  ShowAndSettle();
  // The caption has 22 characters besides the separator, so these lengths make it 63, 64, 65 and
  // 222 long.
  for (const std::size_t length : {41, 42, 43, 200}) {
    SCOPED_TRACE(length);
    const std::string separator(length, '-');
    label->SetTimeSep(separator.c_str());
    // The previous round left the clock at 14:08, so it goes back before the paint that the new
    // separator asked for.
    clock.SetWallTime(At(2027, 3, 5, 14, 7));
    app.ServePaints();
    const std::string caption = "5 March, 2027  02" + separator + "07 pm";
    EXPECT_EQ(Shown(), caption);
    const int invalidates = Testing::InvalidateCount(*label);
    label->Update(nullptr);  // unchanged
    EXPECT_EQ(Testing::InvalidateCount(*label), invalidates);
    // Only one digit after the separator changes, from 07 to 08, so a comparison that stopped
    // early would miss it; with 200 dashes it is character 219.
    clock.SetWallTime(At(2027, 3, 5, 14, 8));
    label->Update(nullptr);  // a minute on
    EXPECT_EQ(Testing::InvalidateCount(*label), invalidates + 1);
    EXPECT_EQ(label->NewCaption(), "5 March, 2027  02" + separator + "08 pm");
    EXPECT_EQ(Probe::TimeStr(*label), "02" + separator + "08 pm");
  }
}
