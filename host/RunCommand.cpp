#include <optional>

#include "Commands.hpp"
#include "FormStore.hpp"
#include "LiveForm.hpp"
#include "ScreenOption.hpp"
#include "vcl/Streaming.hpp"

namespace Designer {

namespace {

// Loads the form before anything else, so a form that cannot be read leaves the terminal as it
// was; then shows it live until the user quits. A save never overwrites what another writer put
// in the file since it was loaded.
int RunRun(const TCommandLine& line) {
  if (line.Operands.size() != 1)
    throw TUsageError("run takes one form file");
  ChooseScreenOf(line);
  const std::string path = line.Operands[0];
  std::optional<std::string> onDisk = Streaming::ReadComponentFileText(path);
  std::unique_ptr<Forms::TForm> form = ReadForm(*onDisk, path);
  return RunWithClockKeys(*form, [&] {
    SaveOverLoaded(path, *form, onDisk, {}, Streaming::TLockWait::Try);
    return "saved " + path;
  });
}

constexpr TOperandHelp Operands[] = {FormOperand};
constexpr TOption Options[] = {PackageOption, WindowOption, TerminalOption};
constexpr std::string_view Examples[] = {
    "designer run clock.dfm",
    "designer run --terminal clock.dfm     # in the terminal, even with a display",
    "designer run clock.dfm | cat          # the texts logged, keys from the input",
    "printf 'hw' | designer run clock.dfm  # the 24-hour clock, saved, the end",
};

}  // namespace

const TCommand RunCommand{
    .Name = "run",
    .Usage = "FORM",
    .Summary = "show FORM live in a window or the terminal until q (a log of its texts otherwise)",
    .Description =
        "Shows FORM live: in a window of its own where a display can be reached (on Linux the X "
        "display DISPLAY names; --window asks for it, --terminal for the terminal), otherwise in "
        "the terminal, drawn in character cells; on Windows in a window. Closing the window ends "
        "the run. Without a window, when standard output is not a terminal (on Windows, not a "
        "console), it prints a line "
        "`Name: text` each time a label's text changes and reads keys from standard input, until "
        "the input ends or a signal (Ctrl-C) ends the run.\n"
        "Keys: d date, t time, u UK date, h 24-hour clock, w save FORM, q or Esc quit.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .Run = RunRun,
};

}  // namespace Designer
