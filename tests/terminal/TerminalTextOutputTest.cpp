#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "Pipe.hpp"
#include "TerminalOutput.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

class TFixedLabel : public StdCtrls::TCustomLabel {
 public:
  using TCustomLabel::TCustomLabel;
};

// Text holding C0 controls, ESC with what would make a sequence of it, DEL, a byte 1252 has
// no character for, and bytes above 127 that are characters: one text for each place the
// terminal shows text, each written as the platform stores it.
constexpr std::string_view LabelText = "Lab\x1b[2J\x07\x9b\x81\xe9";
constexpr std::string_view TitleText = "Tit\x1b]0;x\x07\x7f";
constexpr std::string_view StatusText = "Sta\x1b[5n\r\x90\xff";

// Whatever bytes a control's text, a form's caption and the status line hold, the terminal
// gets its own sequences and the symbols that show those bytes, nothing else: each place's
// text comes out as its symbols, in the locale's encoding.
TEST(TerminalTextOutput, EveryTextReachesTheTerminalOnlyAsItsSymbols) {
  struct TCase {
    const char* locale;
    std::string_view label, title, status;  // as the terminal is to show them
  };
  const TCase cases[] = {
      {"C.UTF-8", "Lab\u241B[2J\u2407\u203A\uFFFD\u00E9", "Tit\u241B]0;x\u2407\u2421",
       "Sta\u241B[5n\u240D\uFFFD\u00FF"},
      // A locale without UTF-8 shows what ASCII has not as a question mark.
      {"C", "Lab?[2J????", "Tit?]0;x??", "Sta?[5n???"},
  };
  setenv("TERM", "xterm-256color", 1);
  unsetenv("NO_COLOR");
  unsetenv("COLORTERM");
  const char* saved = std::getenv("LC_ALL");
  const std::string savedLocale = saved ? saved : "";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.locale);
    setenv("LC_ALL", c.locale, 1);
    Testing::TManualClock clock{SysUtils::EncodeDate(2027, 3, 5)};
    TPipe input;
    TPipe output;
    Forms::TForm form(nullptr);
    form.SetCaption(System::AnsiString(TitleText));
    form.SetBounds(0, 0, 320, 64);
    auto* label = new TFixedLabel(&form);
    label->SetText(System::AnsiString(LabelText));
    label->SetBounds(8, 16, 10, 10);
    label->SetParent(&form);
    Forms::TApplication& app = Forms::Application();
    auto backend = std::make_unique<Backends::TTerminalBackend>(input.ReadEnd, output.WriteEnd);
    backend->SetStatus(std::string(StatusText));
    app.SetBackend(std::move(backend));
    app.SetActiveForm(&form);
    form.Show();
    clock.Advance(0ms);
    const std::string written = output.Drain();
    app.SetActiveForm(nullptr);
    form.Hide();
    Testing::UseHeadlessScreen();

    if (const auto foreign = FirstForeignOutput(written)) {
      const std::size_t from = foreign->At > 16 ? foreign->At - 16 : 0;
      ADD_FAILURE() << foreign->What << " at byte " << foreign->At << ": ..."
                    << testing::PrintToString(written.substr(from, 48));
    }
    EXPECT_THAT(written, HasSubstr(std::string(c.label)));
    EXPECT_THAT(written, HasSubstr(std::string(c.title)));
    EXPECT_THAT(written, HasSubstr(std::string(c.status)));
  }
  saved ? setenv("LC_ALL", savedLocale.c_str(), 1) : unsetenv("LC_ALL");
}

}  // namespace
