#pragma once
#if !defined(VCL30_LAYER_CORE)
#error "vcl/SysUtils.hpp is of the platform's core layer, which this code does not link"
#endif

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vcl/System.hpp"

namespace SysUtils {

// Days since 30 December 1899, local time; the fraction is the time of day.
using TDateTime = double;

constexpr std::int64_t MSecsPerDay = 24LL * 60 * 60 * 1000;

// The current local date and time. A change of the time zone shows at the next reading once the
// clock has been told of it (TimeZoneChanged), and from the next second once TZ holds a new
// value.
TDateTime Now();

void DecodeDate(TDateTime value, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);
void DecodeTime(TDateTime value, std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
                std::uint16_t& msec);

// Whether two texts are the same but for the case of their ASCII letters, as names and
// identifiers compare.
bool SameText(std::string_view a, std::string_view b) noexcept;

// The one of `names` that `text` was most likely meant to be: the nearest by edits of single
// characters, case aside, when few enough edits reach it to be a slip of the keys; empty when
// none is that near.
std::string_view NearestText(std::string_view text, std::span<const std::string_view> names);
// What every message about a name that is not known adds to say which was likely meant:
// "; did you mean ShowDate?" when NearestText finds one, else nothing.
std::string DidYouMean(std::string_view text, std::span<const std::string_view> names);

// How much of a text that came from outside a message quotes: a value or a line may be megabytes
// long, and a message stays one short line.
constexpr std::size_t ExcerptLength = 64;
// `text` as a message quotes it: whole when it is at most ExcerptLength bytes, else its first
// bytes (never a UTF-8 character cut in two) and how many bytes follow, as in
// "xxxx... (2097088 more bytes)".
std::string Excerpt(std::string_view text);
// A name or text from outside as every message quotes it: the Excerpt of it in single quotes.
std::string Quoted(std::string_view text);

// The exit status of a run that `signal` ended, as shells report one: 128 + the signal's number
// (130 for Ctrl-C's SIGINT); 0 for a run that no signal ended.
constexpr int ExitStatusOfSignal(int signal) noexcept {
  return signal == 0 ? 0 : 128 + signal;
}

// Raise EConvertError for a date or time that does not exist.
TDateTime EncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);
TDateTime EncodeTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                     std::uint16_t msec);

// The platform's one source of time: wall-clock local time for Now, and a monotonic count of
// milliseconds for the message loop's timers. A program may put a clock of its own in the
// system's place: a preview one that stands at a given moment, tests one they move by hand.
class TClockSource {
 public:
  virtual TDateTime LocalNow() = 0;
  virtual std::int64_t MonotonicMs() = 0;

 protected:
  // A clock is never deleted through this interface, so the system's own needs no destructor:
  // loading the platform registers none to run at exit.
  ~TClockSource() = default;
};

// The clock in use: the system's, unless another has been put in its place.
TClockSource& Clock();
// Puts `source` in the system clock's place (it must live as long as it is installed), or the
// system clock back when null.
void SetClock(TClockSource* source);
// The system's own clocks; each build reads them in its own way.
TClockSource& SystemClock();

// Tells the clock that the system's time zone may have changed: the next reading reads the zone
// again. The watchers of the zone call it (a change of the zone file, the system's time-change
// message); any thread may.
void TimeZoneChanged() noexcept;

// Turns readings of the system's real-time clock (UTC) into local date-time values, as the
// system clock does for Now. Converting to local time is costly, so it is done once per second
// of the real-time clock: readings within the same second share that second's local time and
// add their own fraction. The zone itself is read again only when it may have changed: when TZ
// holds another value at a new second, or when TimeZoneChanged was called, which takes effect
// at the next reading. A daylight-saving transition, which always falls on a whole second,
// shows at once; a clock stepped back or forward is simply another second. Readings may come
// from any thread: each sees a whole second's conversion, never half of one. A clock that
// models the system's converts its readings through one of these too.
class TLocalTimeCache {
 public:
  // A reading of the real-time clock: seconds since 1970-01-01 00:00 UTC and the nanoseconds
  // into that second.
  struct TReading {
    std::int64_t Seconds;
    long Nanoseconds;
  };
  // EConvertError when the system cannot express the reading in local time.
  TDateTime LocalTime(const TReading& reading);

  // The local date and time of the second last converted, kept with it, so that decoding a
  // reading of that second need not work them out again.
  struct TFields {
    std::uint16_t Year, Month, Day, Hour, Minute, Second;
  };
  // For a moment in that second, given in milliseconds since 30 December 1899 local: its
  // fields and the milliseconds into the second. False for any other moment.
  bool FieldsOf(std::int64_t localMs, TFields& fields, std::uint16_t& msec) const;

 private:
  // The start of `second` in milliseconds since 30 December 1899 local.
  std::int64_t ConvertSecond(std::int64_t second);

  // Odd while a reader that met a new second writes it; readers that see it change meanwhile
  // convert for themselves.
  std::atomic<std::uint32_t> FSequence{0};
  std::atomic<std::int64_t> FSecond{INT64_MIN};   // none converted yet
  std::atomic<std::uint32_t> FZone{0};            // the zone's count of changes it was converted in
  std::atomic<std::int64_t> FStartMs{INT64_MIN};  // the same in milliseconds since 1899-12-30
  std::atomic<std::uint64_t> FFields{0};          // its TFields, packed
};

// The platform's single-byte text is Windows-1252: captions, label texts, names and every
// string property hold its bytes. What comes in from the command line and goes out to a
// terminal, standard output or standard error is converted from and to the locale's encoding.
enum class TTextEncoding : std::uint8_t { Utf8, Windows1252, Ascii };

// The encoding of the terminal and of the standard streams, as the locale says.
TTextEncoding LocaleEncoding();

// The character a byte of text shows as: its Windows-1252 character, or for a control (C0, DEL,
// and the five bytes 1252 gives no character, which others take for C1 controls) a visible
// symbol that no 1252 text holds: U+2400 to U+241F for C0, U+2421 for DEL, U+FFFD for the five.
// One byte, one character: text measures the same shown as stored.
char32_t TextGlyph(unsigned char byte) noexcept;

// Appends `c` to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Text as it may be written to a terminal or a standard stream: each byte's glyph in
// `encoding`, '?' for a glyph the encoding cannot show. No control character passes.
std::string ShownText(std::string_view text, TTextEncoding encoding = LocaleEncoding());

// A message for standard error, which holds both text in the locale's encoding (file names,
// the command line) and the platform's text (values from a form): in a UTF-8 locale a well-formed
// UTF-8 character stays as it is and every other byte shows as ShownText shows it, so that
// neither a control character nor a broken sequence reaches the terminal.
std::string ShownMessage(std::string_view message, TTextEncoding encoding = LocaleEncoding());

// Text in `encoding` (an argument of the command line) as the platform's text; EConvertError
// naming the character for one that Windows-1252 cannot hold, or for a broken UTF-8 sequence.
std::string TextFromLocale(std::string_view text, TTextEncoding encoding = LocaleEncoding());

// A file that cannot be read; the message says why in one line, without the file's name, which
// the caller puts in front.
class EFileError : public System::Exception {
  using Exception::Exception;
};

// The whole content of a regular file of at most `limit` bytes. The file is checked before
// anything of it is read: opened without waiting (a FIFO never blocks the reader) and refused at
// once when it is not a regular file or is larger; `kind` names what was expected ("a form file")
// in that message. EFileError with the system's reason when it cannot be opened or read.
std::string ReadRegularFile(const std::string& path, std::size_t limit, std::string_view kind);

}  // namespace SysUtils
