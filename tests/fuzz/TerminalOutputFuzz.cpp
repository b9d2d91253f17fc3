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
#include <string>
#include <string_view>

#include "Horlan.hpp"
#include "TerminalOutput.hpp"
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

[[noreturn]] void Refuse(const TForeignOutput& foreign, std::string_view output) {
  const std::size_t from = foreign.At > 16 ? foreign.At - 16 : 0;
  std::fprintf(stderr, "the terminal got %.*s at byte %zu: ...",
               static_cast<int>(foreign.What.size()), foreign.What.data(), foreign.At);
  for (char c : output.substr(from, 48))
    std::fprintf(stderr, "\\x%02x", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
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
  if (const auto foreign = FirstForeignOutput(written))
    Refuse(*foreign, written);
  return 0;
}
