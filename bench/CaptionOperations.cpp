/*
 * Supplies the measured operations, the form and labels they run on, and several ways of writing
 * the same caption. An operation is a plain function pointer that takes the scene, does one piece
 * of work and returns a number drawn from it. The caption writers take a given moment, and thin
 * wrappers feed them a fresh clock reading for the table. CheckPeersAgree compares their texts
 * with the label's, first on a clock set by hand and then on the live one; run it before comparing
 * times, since costs are comparable only between equal texts.
 */
#include "CaptionOperations.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <QDateTime>
#include <QString>
#include <array>
#include <stdexcept>

#include "Horlan.hpp"
#include "vcl/Forms.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Testing.hpp"

namespace Bench {

namespace {

// Indexed by tm_mon, which counts from 0, so March is entry 2.
constexpr const char* MonthNames[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};

// Midnight has no "00" in the formatters' 12-hour hour fields, so each peer writes that hour
// as a literal; every other hour is the formatter's own 12-hour field.
bool IsMidnightHour(int hour) {
  return hour == 0;
}

std::string StrftimeNow() {
  return StrftimeCaption(LocalTimeNow());
}
std::string FmtNow() {
  return FmtCaption(LocalTimeNow());
}

// The ap field makes hh a 12-hour field and writes the suffix in lower case; the quotes make 00
// literal text. Both formats are static, so their set-up is not paid on each call.
QString QtFormat(const QDateTime& now) {
  static const QString format = QStringLiteral("d MMMM, yyyy  hh:mm ap");
  static const QString midnightFormat = QStringLiteral("d MMMM, yyyy  '00':mm ap");
  return now.toString(IsMidnightHour(now.time().hour()) ? midnightFormat : format);
}

std::size_t HandNow() {
  char text[HandCaptionRoom];
  const tm local = LocalTimeNow();
  return HandCaption(local, local, text);
}

// The least a caption can cost: two readings of the real-time clock, the local time of their
// second converted once and kept, and the text by hand.
std::size_t Floor() {
  // No present-day reading equals -1, so the first call always decodes.
  static time_t keptSecond = -1;
  static tm kept{};
  auto decoded = [](const timespec& reading) -> const tm& {
    if (reading.tv_sec != keptSecond) {
      localtime_r(&reading.tv_sec, &kept);
      keptSecond = reading.tv_sec;
    }
    return kept;
  };
  timespec first{};
  clock_gettime(CLOCK_REALTIME, &first);
  // A copy, not a reference: if the second reading falls in a new second, decoding it overwrites
  // `kept`, and the date would change with it.
  const tm date = decoded(first);
  timespec second{};
  clock_gettime(CLOCK_REALTIME, &second);
  char text[HandCaptionRoom];
  return HandCaption(date, decoded(second), text);
}

std::size_t Length(const System::AnsiString& text) {
  return static_cast<std::size_t>(text.Length());
}

// A tick that lands after a minute boundary finds the text stale and asks for a paint; the
// paint is served at once so that the next tick again meets an unchanged text. That happens
// once a minute and costs one paint.
std::size_t TickOnUnchangedText(Horlan::THorolan& label) {
  // The overload with a sender is the handler the label's timer calls, unlike the argumentless
  // Update in PaintLabel.
  label.Update(nullptr);
  if (Forms::Application().IsPending(label))
    Forms::Application().ServePaints();
  return 0;
}

std::size_t PaintLabel(Horlan::THorolan& label) {
  label.Invalidate();
  label.Update();  // the control's own Update: paints it now, headless
  return Length(label.GetText());
}

// None of the lambdas captures anything, which is what lets them convert to the Run pointer.
// caption_count finds an entry by its exact name, so renaming one changes what its callers must
// type.
const TOperation operations[] = {
    {"ours/NewCaption/date+time (defaults)",
     [](TCaptionScene& s) { return Length(s.Defaults().NewCaption()); }},
    {"ours/NewCaption/date only",
     [](TCaptionScene& s) { return Length(s.DateOnly().NewCaption()); }},
    {"ours/NewCaption/time only",
     [](TCaptionScene& s) { return Length(s.TimeOnly().NewCaption()); }},
    {"ours/NewCaption/neither", [](TCaptionScene& s) { return Length(s.Neither().NewCaption()); }},
    {"ours/NewCaption/date+time month-first 24-hour",
     [](TCaptionScene& s) { return Length(s.MonthFirst24Hour().NewCaption()); }},
    {"ours/tick on an unchanged text",
     [](TCaptionScene& s) { return TickOnUnchangedText(s.Defaults()); }},
    {"ours/Paint headless", [](TCaptionScene& s) { return PaintLabel(s.Defaults()); }},
    {"ours/GetDateStr", [](TCaptionScene& s) { return Length(s.Defaults().GetDateStr()); }},
    {"ours/GetTimeStr", [](TCaptionScene& s) { return Length(s.Defaults().GetTimeStr()); }},
    {"ours/Now, decoded",
     [](TCaptionScene&) {
       std::uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
       const SysUtils::TDateTime now = SysUtils::Now();
       SysUtils::DecodeDate(now, year, month, day);
       SysUtils::DecodeTime(now, hour, minute, second, msec);
       // The sum has no meaning of its own; it only makes the result depend on both decodes.
       return static_cast<std::size_t>(day + minute);
     }},
    {"limit/two readings",
     [](TCaptionScene&) {
       // The day comes from one reading and the minute from the other, so neither can be left out.
       const tm first = LocalTimeNow();
       const tm second = LocalTimeNow();
       return static_cast<std::size_t>(first.tm_mday + second.tm_min);
     }},
    {"limit/one reading",
     [](TCaptionScene&) { return static_cast<std::size_t>(LocalTimeNow().tm_min); }},
    {"limit/floor: two clock readings, one cached decode, by hand",
     [](TCaptionScene&) { return Floor(); }},
    {"peer/by hand", [](TCaptionScene&) { return HandNow(); }},
    {"peer/strftime", [](TCaptionScene&) { return StrftimeNow().size(); }},
    {"peer/fmt::format", [](TCaptionScene&) { return FmtNow().size(); }},
    {"peer/Qt QDateTime",
     [](TCaptionScene&) {
       return static_cast<std::size_t>(QtFormat(QDateTime::currentDateTime()).size());
     }},
};

}  // namespace

// Defined here so that the header needs only a forward declaration and its users do not pull in
// the forms unit.
struct TCaptionScene::TForms {
  Forms::TForm form{nullptr};
};

TCaptionScene::TCaptionScene() : FForms(std::make_unique<TForms>()) {
  Forms::TForm& form = FForms->form;
  auto make = [&form](bool showDate, bool showTime) {
    // The form is passed as owner and, as with VCL components, frees the label; the scene's raw
    // pointers are valid only as long as FForms.
    auto* label = new Horlan::THorolan(&form);
    label->SetParent(&form);
    label->SetShowDate(showDate);
    label->SetShowTime(showTime);
    return label;
  };
  FDefaults = make(true, true);
  FDateOnly = make(true, false);
  FTimeOnly = make(false, true);
  FNeither = make(false, false);
  FMonthFirst24Hour = make(true, true);
  FMonthFirst24Hour->SetDateFmtUK(false);
  FMonthFirst24Hour->SetTimeFmt24hr(true);
  form.Show();
  // Serves paints until a pass finds none, so that no paint left from the set-up is charged to the
  // first operation measured.
  while (Forms::Application().ServePaints() > 0) {
  }
}

// Defaulted here, where TForms is complete; in the header unique_ptr could not delete it.
TCaptionScene::~TCaptionScene() = default;

// The span views a static table, so callers may keep references to its entries.
std::span<const TOperation> Operations() {
  return operations;
}

tm LocalTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  // localtime_r fills the caller's own tm, so two readings can be held side by side, which
  // localtime's shared buffer would not allow.
  localtime_r(&now.tv_sec, &local);
  return local;
}

// Writes no terminating zero, so callers must use the returned length. 5 March 2027 at 13:05 gives
// "5 March, 2027  01:05 pm", 23 characters; with a four-digit year the longest caption, a
// two-digit day in September, takes 28.
std::size_t HandCaption(const tm& date, const tm& time, char* text) {
  char* at = text;
  auto put = [&at](const char* part) {
    while (*part != '\0') *at++ = *part++;
  };
  // Digits come out lowest first and are copied back in reverse, with zeros added up to `digits`:
  // 7 with 2 digits is stored as "70" and written as "07". The do loop gives 0 a digit too. The
  // value must not be negative.
  auto putNumber = [&at](int value, int digits) {
    char reversed[8];
    int count = 0;
    do {
      reversed[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0 || count < digits);
    while (count > 0) *at++ = reversed[--count];
  };
  putNumber(date.tm_mday, 1);
  *at++ = ' ';
  put(MonthNames[date.tm_mon]);
  put(", ");
  putNumber(date.tm_year + 1900, 1);
  put("  ");
  // Only hours above 12 are reduced: 13 becomes 01, while 12 stays 12 and midnight stays 00.
  putNumber(time.tm_hour > 12 ? time.tm_hour - 12 : time.tm_hour, 2);
  *at++ = ':';
  putNumber(time.tm_min, 2);
  put(time.tm_hour >= 12 ? " pm" : " am");
  return static_cast<std::size_t>(at - text);
}

std::string StrftimeCaption(const tm& local) {
  std::array<char, 64> text{};
  const char* format =
      IsMidnightHour(local.tm_hour) ? "%-d %B, %Y  00:%M %P" : "%-d %B, %Y  %I:%M %P";
  const std::size_t length = strftime(text.data(), text.size(), format, &local);
  return std::string(text.data(), length);
}

// fmt writes the month name, year, hour and minute; it has no lower-case am/pm, so the suffix
// comes from the hour, and the day, which its chrono fields only give zero-padded, is a number.
std::string FmtCaption(const tm& local) {
  const char* suffix = local.tm_hour >= 12 ? "pm" : "am";
  if (IsMidnightHour(local.tm_hour)) {
    return fmt::format("{} {:%B, %Y  00:%M} {}", local.tm_mday, local, suffix);
  }
  return fmt::format("{} {:%B, %Y  %I:%M} {}", local.tm_mday, local, suffix);
}

// Qt turns the instant into local time itself, so this also checks that its zone rules agree with
// those of localtime_r.
std::string QtCaption(time_t instant) {
  return QtFormat(QDateTime::fromSecsSinceEpoch(instant)).toStdString();
}

int CheckPeersAgree() {
  struct TMoment {
    int year, month, day, hour, minute;
  };
  // Covers midnight, noon and the hours on either side, one- and two-digit days, the last day of a
  // year and a leap day.
  const TMoment moments[] = {
      {2027, 3, 5, 0, 7},   {2027, 3, 5, 9, 5},   {2027, 3, 5, 12, 30}, {2027, 3, 5, 13, 5},
      {2027, 3, 5, 23, 59}, {2027, 9, 15, 11, 0}, {2026, 12, 31, 0, 0}, {2028, 2, 29, 18, 45},
  };
  auto fail = [](const std::string& when, const char* peer, const std::string& theirs,
                 std::string_view ours) {
    // Always throws, so the first mismatch ends the whole check.
    throw std::runtime_error(
        fmt::format("{}: {} gives \"{}\", ours \"{}\"", when, peer, theirs, ours));
  };
  int compared = 0;
  for (const TMoment& m : moments) {
    tm local{};
    local.tm_year = m.year - 1900;
    local.tm_mon = m.month - 1;
    local.tm_mday = m.day;
    local.tm_hour = m.hour;
    local.tm_min = m.minute;
    // Lets mktime work out whether summer time applies, since the table does not say.
    local.tm_isdst = -1;
    const time_t instant = mktime(&local);
    // Refilled from the instant so that the label's clock and every peer get the same moment, even
    // where the zone skips the local time asked for.
    localtime_r(&instant, &local);
    // Set before the label is asked for its caption and gone at the end of each round, so the
    // check after the loop meets the live clock.
    Testing::TManualClock clock(
        SysUtils::EncodeDate(static_cast<std::uint16_t>(local.tm_year + 1900),
                             static_cast<std::uint16_t>(local.tm_mon + 1),
                             static_cast<std::uint16_t>(local.tm_mday)) +
        SysUtils::EncodeTime(static_cast<std::uint16_t>(local.tm_hour),
                             static_cast<std::uint16_t>(local.tm_min),
                             static_cast<std::uint16_t>(local.tm_sec), 0));
    Horlan::THorolan label(nullptr);
    const System::AnsiString ours = label.NewCaption();
    const std::string when =
        fmt::format("{}-{:02}-{:02} {:02}:{:02}", m.year, m.month, m.day, m.hour, m.minute);
    if (StrftimeCaption(local) != ours.View())
      fail(when, "strftime", StrftimeCaption(local), ours);
    if (FmtCaption(local) != ours.View())
      fail(when, "fmt", FmtCaption(local), ours);
    if (QtCaption(instant) != ours.View())
      fail(when, "Qt", QtCaption(instant), ours);
    char hand[HandCaptionRoom];
    const std::string byHand(hand, HandCaption(local, local, hand));
    if (byHand != ours.View())
      fail(when, "by hand", byHand, ours);
    ++compared;
  }
  // On the live clock: a peer's text must equal ours whenever ours did not change around it.
  Horlan::THorolan label(nullptr);
  struct TPeer {
    const char* name;
    std::string (*now)();
  };
  const TPeer peers[] = {
      {"strftime", StrftimeNow},
      {"fmt", FmtNow},
      {"Qt", [] { return QtFormat(QDateTime::currentDateTime()).toStdString(); }},
      {"by hand", [] {
         char text[HandCaptionRoom];
         const tm local = LocalTimeNow();
         return std::string(text, HandCaption(local, local, text));
       }}};
  for (const TPeer& peer : peers) {
    // Equal captions before and after mean no minute began around the peer's reading, so its text
    // must match. A change is retried up to three times; the fourth attempt is compared as it
    // stands.
    for (int attempt = 0;; ++attempt) {
      const System::AnsiString before = label.NewCaption();
      const std::string theirs = peer.now();
      const System::AnsiString after = label.NewCaption();
      if (before != after && attempt < 3)
        continue;  // a minute began in between
      if (theirs != before.View())
        fail("now", peer.name, theirs, before);
      break;
    }
  }
  // The live check counts as one more moment: eight in the table give 9.
  return compared + 1;
}

}  // namespace Bench
