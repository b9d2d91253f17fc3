#include "Horlan.hpp"

#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "CaptionText.hpp"
#include "vcl/Graphics.hpp"
#include "vcl/SysUtils.hpp"

namespace Horlan {

using detail::TCaptionText;

// What a tick runs is marked [[gnu::hot]], which places it side by side: a tick comes with the
// caches cold, and each page of code it brings in costs it.

namespace {

constexpr unsigned TimerInterval = 30000;  // milliseconds: a new minute shows within half a minute
constexpr std::string_view PartSeparator = "  ";

// Each name in a slot of the same size, so that it is copied whole in one move.
constexpr std::size_t MonthNameRoom = 10;
constexpr char MonthNames[12][MonthNameRoom] = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};

// A clock reading never gives a month outside 1 to 12; should one come, it has no name.
[[gnu::hot]] char* PutMonthName(char* at, std::uint16_t month) {
  if (month < 1 || month > std::size(MonthNames))
    return at;
  const char* name = MonthNames[month - 1];
  std::memcpy(at, name, MonthNameRoom);
  return at + std::char_traits<char>::length(name);
}

// A number's decimal digits, with no sign, padding or grouping.
[[gnu::hot]] char* PutDigits(char* at, unsigned value) {
  char reversed[8];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) *at++ = reversed[--count];
  return at;
}

[[gnu::hot]] char* Put(char* at, std::string_view text) {
  if (!text.empty())  // an empty view may have no characters at all to point at
    std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// The longest date, "30 September, 65535", and the room a month's name is copied in.
constexpr std::size_t DateRoom = 5 + 1 + MonthNameRoom + 2 + 5;

// The hour and the minute always show two digits.
struct TTwoDigits {
  std::array<char, 2> text;
  explicit TTwoDigits(std::uint16_t value)
      : text{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)} {}
  std::string_view View() const { return {text.data(), text.size()}; }
};

// A part's text kept as its last one, in its own block when no one else holds it. Most ticks
// find it as it was, and leave it so.
[[gnu::hot]] void KeepText(System::AnsiString& last, std::string_view text) {
  if (last.View() == text)
    return;
  last.Rewrite(static_cast<int>(text.size()));
  last += text;
}

// "5 March, 2027" day first, "March 5 2027" month first: fixed English, whatever the locale.
[[gnu::hot]] void WriteDate(TCaptionText& text, const THorolan& label) {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  SysUtils::DecodeDate(SysUtils::Now(), year, month, day);
  char date[DateRoom];
  char* at = date;
  if (label.DateFmtUK()) {
    at = PutDigits(at, day);
    at = Put(at, " ");
    at = PutMonthName(at, month);
    at = Put(at, ", ");
  } else {
    at = PutMonthName(at, month);
    at = Put(at, " ");
    at = PutDigits(at, day);
    at = Put(at, " ");
  }
  at = PutDigits(at, year);
  text.Append({date, static_cast<std::size_t>(at - date)});
}

// "07:05 pm" on the 12-hour clock, "19:05" on the 24-hour one, with the separator as set.
// Noon and the hour after it are pm; midnight and the hour after it show as 00 am.
[[gnu::hot]] void WriteTime(TCaptionText& text, const THorolan& label) {
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t msec = 0;
  SysUtils::DecodeTime(SysUtils::Now(), hour, minute, second, msec);
  std::string_view suffix;
  if (!label.TimeFmt24hr()) {
    suffix = hour >= 12 ? " pm" : " am";
    if (hour > 12)
      hour = static_cast<std::uint16_t>(hour - 12);
  }
  text.Append(TTwoDigits(hour).View());
  text.Append(label.TimeSep().View());
  char tail[5];  // the minute and the suffix
  const char* end = Put(Put(tail, TTwoDigits(minute).View()), suffix);
  text.Append({tail, static_cast<std::size_t>(end - tail)});
}

// The date first, then two blanks, then the time; either part may be left out. Each part shown
// is kept as its last text, whoever builds the caption.
[[gnu::hot]] void WriteCaption(TCaptionText& caption, const THorolan& label,
                               System::AnsiString& dateStr, System::AnsiString& timeStr) {
  if (label.ShowDate()) {
    WriteDate(caption, label);
    KeepText(dateStr, caption.View());
  }
  if (label.ShowDate() && label.ShowTime())
    caption.Append(PartSeparator);
  if (label.ShowTime()) {
    const std::size_t start = caption.Length();
    WriteTime(caption, label);
    KeepText(timeStr, caption.View().substr(start));
  }
}

}  // namespace

// Both tables are made by the compiler, so loading the package runs no code of the component's
// to fill them.
constinit const TypInfo::TPropInfo THorolan::Published[] = {
    TypInfo::Property<&THorolan::FDateFmtUK, &THorolan::SetDateFmtUK>("DateFmtUK",
                                                                      TypInfo::DefaultOrdinal(1)),
    TypInfo::Property<&THorolan::FFont, &THorolan::SetFont, &THorolan::IsFontStored>(
        "Font", TypInfo::NoDefault, "when it is not the font every control starts with"),
    TypInfo::Property<&THorolan::FShowDate, &THorolan::SetShowDate>("ShowDate",
                                                                    TypInfo::DefaultOrdinal(1)),
    TypInfo::Property<&THorolan::FShowTime, &THorolan::SetShowTime>("ShowTime",
                                                                    TypInfo::DefaultOrdinal(1)),
    TypInfo::Property<&THorolan::FTimeFmt24hr, &THorolan::SetTimeFmt24hr>(
        "TimeFmt24hr", TypInfo::DefaultOrdinal(0)),
    TypInfo::Property<&THorolan::FTimeSep, &THorolan::SetTimeSep>("TimeSep"),
    TypInfo::Property<&THorolan::FVisible, &THorolan::SetVisible>("Visible",
                                                                  TypInfo::DefaultOrdinal(1)),
};

constinit const TypInfo::TClassInfo THorolan::ClassInfo{
    "THorolan", "Horlan", &TCustomLabel::ClassInfo, TypInfo::ConstructComponent<THorolan>,
    Published};

THorolan::THorolan(Classes::TComponent* AOwner) : TCustomLabel(AOwner) {
  AutoInitialize();
  FTimer->SetEnabled(true);
}

THorolan::~THorolan() {
  AutoDestroy();
}

void THorolan::AutoInitialize() {
  FTimer = new ExtCtrls::TTimer(this);
  FTimer->SetInterval(TimerInterval);
  FTimer->SetOnTimer(Classes::TNotifyEvent(this, &THorolan::Update));
  FDateFmtUK = true;
  FShowDate = true;
  FShowTime = true;
  FTimeFmt24hr = false;
  static const System::AnsiString colon = ":";  // shared by every label at its default
  FTimeSep = colon;
  SetVisible(true);
}

// The timer goes first, so that no tick can reach a component being torn down.
void THorolan::AutoDestroy() {
  System::Free(FTimer);
  FTimer = nullptr;
}

void THorolan::SetDateFmtUK(bool Value) {
  FDateFmtUK = Value;
  Invalidate();
}

void THorolan::SetShowDate(bool Value) {
  FShowDate = Value;
  Invalidate();
}

void THorolan::SetShowTime(bool Value) {
  FShowTime = Value;
  Invalidate();
}

void THorolan::SetTimeFmt24hr(bool Value) {
  FTimeFmt24hr = Value;
  Invalidate();
}

void THorolan::SetTimeSep(System::AnsiString Value) {
  FTimeSep = std::move(Value);
  Invalidate();
}

System::AnsiString THorolan::GetDateStr() {
  TCaptionText text;
  WriteDate(text, *this);
  KeepText(FDateStr, text.View());
  return FDateStr;
}

System::AnsiString THorolan::GetTimeStr() {
  TCaptionText text;
  WriteTime(text, *this);
  KeepText(FTimeStr, text.View());
  return FTimeStr;
}

// A caption equal to the shown text is that text: only a new caption takes a block of its own.
[[gnu::hot]] System::AnsiString THorolan::NewCaption() {
  TCaptionText caption;
  WriteCaption(caption, *this, FDateStr, FTimeStr);
  System::AnsiString shown = GetText();
  if (caption.View() == shown.View())
    return shown;
  return System::AnsiString(caption.View());
}

// The only place where the text is set: every paint shows the caption of that moment.
void THorolan::Paint() {
  SetText(NewCaption());
  TCustomLabel::Paint();
}

// The tick only compares: its caption is built on the stack, and a last text is rewritten only
// when its part changed, so an unchanged tick takes no memory.
[[gnu::hot]] void THorolan::Update(System::TObject* /*Sender*/) {
  TCaptionText caption;
  WriteCaption(caption, *this, FDateStr, FTimeStr);
  if (caption.View() != GetText().View())
    Invalidate();
}

void Register() {
  const Classes::TComponentClass classes[] = {&THorolan::ClassInfo};
  Classes::RegisterComponents("Utilities", classes, 0);
}

}  // namespace Horlan
