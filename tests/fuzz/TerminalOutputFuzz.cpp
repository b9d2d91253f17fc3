// Paints arbitrary bytes on the terminal backend: read as a form when they are one, else put
// whole on a form's caption, a label's text and a clock's time separator. Whatever the form
// holds, every control byte the backend writes must begin one of the sequences the backend
// itself makes for this terminal (xterm-256color), and no text may carry a C1 control; any other
// output ends the run.
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <string_view>

#include "Horlan.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Forms.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/Testing.hpp"

namespace {

// A plain label that shows what it was given.
class TTextLabel : public StdCtrls::TCustomLabel {
 public:
  using TCustomLabel::TCustomLabel;
};

bool Prepare() {
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("NO_COLOR");
  unsetenv("COLORTERM");
  Classes::RegisterClass(Forms::TForm::ClassInfo);
  Horlan::Register();
  return true;
}

// What the backend writes for xterm-256color: its clear, its cursor addressing, its clearing of
// a line, and SGR sequences from a reset on.
const std::regex& BackendSequence() {
  static const std::regex sequence(
      R"(^\x1b\[(H\x1b\[2J|K|[0-9]{1,5};[0-9]{1,5}H|0(;[0-9]{1,3})*m))");
  return sequence;
}

[[noreturn]] void Refuse(std::string_view what, std::string_view output, std::size_t at) {
  const std::size_t from = at > 16 ? at - 16 : 0;
  std::fprintf(stderr, "the terminal got %.*s at byte %zu: ...", static_cast<int>(what.size()),
               what.data(), at);
  for (char c : output.substr(from, 48))
    std::fprintf(stderr, "\\x%02x", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

// The length of the UTF-8 character at the start of `text`, 0 when it is none or a C1 control.
std::size_t ShownCharacter(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0xc2   ? 0
                             : lead < 0xe0 ? 2
                             : lead < 0xf0 ? 3
                             : lead < 0xf5 ? 4
                                           : 0;
  if (length == 0 || text.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
      return 0;
  }
  if (lead == 0xc2 && static_cast<unsigned char>(text[1]) < 0xa0)
    return 0;  // U+0080 to U+009F: the C1 controls
  return length;
}

void Check(std::string_view output) {
  for (std::size_t i = 0; i < output.size();) {
    const auto byte = static_cast<unsigned char>(output[i]);
    if (byte == 0x1b) {
      std::match_results<std::string_view::const_iterator> match;
      if (!std::regex_search(output.begin() + static_cast<std::ptrdiff_t>(i), output.end(), match,
                             BackendSequence())) {
        Refuse("an escape sequence the backend does not make", output, i);
      }
      i += static_cast<std::size_t>(match.length(0));
    } else if (byte < 0x20 || byte == 0x7f) {
      Refuse("a control byte", output, i);
    } else if (byte < 0x80) {
      ++i;
    } else {
      const std::size_t length = ShownCharacter(output.substr(i));
      if (length == 0)
        Refuse("a C1 control or a byte that is no UTF-8", output, i);
      i += length;
    }
  }
}

// The form the bytes make: the form itself when they read as one, else one that shows them.
std::unique_ptr<Forms::TForm> FormOf(std::string_view text) {
  try {
    std::unique_ptr<Classes::TComponent> read(Streaming::ReadComponentText(text, "fuzz.dfm"));
    if (auto* form = dynamic_cast<Forms::TForm*>(read.get())) {
      read.release();
      return std::unique_ptr<Forms::TForm>(form);
    }
  } catch (const Classes::EReadError&) {
  }
  auto form = std::make_unique<Forms::TForm>(nullptr);
  const System::AnsiString shown(text);
  form->SetCaption(shown);
  form->SetBounds(0, 0, 640, 200);
  auto* label = new TTextLabel(form.get());
  label->SetText(shown);
  label->SetBounds(8, 16, 400, 16);
  label->SetParent(form.get());
  auto* clock = new Horlan::THorolan(form.get());
  clock->SetTimeSep(shown);
  clock->SetBounds(8, 48, 400, 16);
  clock->SetParent(form.get());
  return form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = Prepare();
  (void)prepared;
  static Testing::TManualClock clock{SysUtils::EncodeDate(2027, 3, 5) +
                                     SysUtils::EncodeTime(14, 7, 0, 0)};
  // A file in memory never fills as a pipe would.
  static const int output = memfd_create("terminal", 0);
  static int input[2] = {-1, -1};
  if (input[0] < 0 && pipe(input) != 0)
    std::abort();
  std::unique_ptr<Forms::TForm> form =
      FormOf(std::string_view(reinterpret_cast<const char*>(data), size));
  Forms::TApplication& app = Forms::Application();
  auto backend = std::make_unique<Backends::TTerminalBackend>(input[0], output);
  // The status line may quote the form, as a failed save does.
  backend->SetStatus(std::string(reinterpret_cast<const char*>(data), size));
  app.SetBackend(std::move(backend));
  app.SetActiveForm(form.get());
  form->Show();
  clock.Advance(std::chrono::milliseconds(0));
  form->Hide();
  form.reset();
  Testing::UseHeadlessScreen();
  app.ProcessMessages();

  std::string written(static_cast<std::size_t>(lseek(output, 0, SEEK_END)), '\0');
  if (pread(output, written.data(), written.size(), 0) != static_cast<ssize_t>(written.size()))
    std::abort();
  ftruncate(output, 0);
  lseek(output, 0, SEEK_SET);
  Check(written);
  return 0;
}
