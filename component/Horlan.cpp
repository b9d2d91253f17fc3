#include "Horlan.hpp"

#include <array>
#include <charconv>
#include <string_view>

#include "vcl/Graphics.hpp"
#include "vcl/SysUtils.hpp"

namespace Horlan {

namespace {

constexpr unsigned TimerInterval = 30000;  // milliseconds: a new minute shows within half a minute
constexpr std::string_view PartSeparator = "  ";

constexpr std::array<std::string_view, 12> MonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// A clock reading never gives a month outside 1 to 12; should one come, it has no name.
std::string_view MonthName(std::uint16_t month) {
  return month >= 1 && month <= MonthNames.size() ? MonthNames[month - 1] : std::string_view();
}

// A number's decimal digits, with no sign, padding or grouping.
struct TDigits {
  std::array<char, 8> text;
  std::size_t length;
  explicit TDigits(std::uint16_t value) {
    length =
        static_cast<std::size_t>(std::to_chars(text.begin(), text.end(), value).ptr - text.begin());
  }
  std::string_view View() const { return {text.data(), length}; }
};

// The hour and the minute always show two digits.
struct TTwoDigits {
  std::array<char, 2> text;
  explicit TTwoDigits(std::uint16_t value)
      : text{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)} {}
  std::string_view View() const { return {text.data(), text.size()}; }
};

}  // namespace

const TypInfo::TPropInfo THorolan::Published[] = {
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

const TypInfo::TClassInfo THorolan::ClassInfo{"THorolan", "Horlan", &TCustomLabel::ClassInfo,
                                              TypInfo::ConstructComponent<THorolan>, Published};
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
  FTimeSep = ":";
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

// "5 March, 2027" day first, "March 5 2027" month first: fixed English, whatever the locale.
System::AnsiString THorolan::GetDateStr() {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  SysUtils::DecodeDate(SysUtils::Now(), year, month, day);
  const TDigits dayText(day);
  const TDigits yearText(year);
  const std::string_view name = MonthName(month);

  // The last date text's own block is written over when no one else holds it.
  System::AnsiString& text = FDateStr;
  text.Rewrite(static_cast<int>(dayText.length + name.size() + yearText.length) + 3);
  if (FDateFmtUK) {
    text += dayText.View();
    text += " ";
    text += name;
    text += ", ";
  } else {
    text += name;
    text += " ";
    text += dayText.View();
    text += " ";
  }
  text += yearText.View();
  return FDateStr;
}

// "07:05 pm" on the 12-hour clock, "19:05" on the 24-hour one, with the separator as set.
// Noon and the hour after it are pm; midnight and the hour after it show as 00 am.
System::AnsiString THorolan::GetTimeStr() {
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t msec = 0;
  SysUtils::DecodeTime(SysUtils::Now(), hour, minute, second, msec);
  std::string_view suffix;
  if (!FTimeFmt24hr) {
    suffix = hour >= 12 ? " pm" : " am";
    if (hour > 12)
      hour = static_cast<std::uint16_t>(hour - 12);
  }
  const TTwoDigits hourText(hour);
  const TTwoDigits minuteText(minute);

  System::AnsiString& text = FTimeStr;
  text.Rewrite(4 + FTimeSep.Length() + static_cast<int>(suffix.size()));
  text += hourText.View();
  text += FTimeSep.View();
  text += minuteText.View();
  text += suffix;
  return FTimeStr;
}

// The date first, then two blanks, then the time; either part may be left out.
System::AnsiString THorolan::NewCaption() {
  System::AnsiString caption;
  if (FShowDate)
    caption = GetDateStr();
  if (FShowDate && FShowTime)
    caption += PartSeparator;
  if (FShowTime) {
    System::AnsiString time = GetTimeStr();
    if (caption.IsEmpty()) {
      caption = std::move(time);
    } else {
      caption += time.View();
    }
  }
  return caption;
}

// The only place where the text is set: every paint shows the caption of that moment.
void THorolan::Paint() {
  SetText(NewCaption());
  TCustomLabel::Paint();
}

void THorolan::Update(System::TObject* /*Sender*/) {
  if (NewCaption() != GetText())
    Invalidate();
}

void Register() {
  const Classes::TComponentClass classes[] = {&THorolan::ClassInfo};
  Classes::RegisterComponents("Utilities", classes, 0);
}

}  // namespace Horlan
