#include <memory>
#include <optional>
#include <string>

#include "ClassSource.hpp"
#include "Commands.hpp"
#include "ScreenOption.hpp"
#include "designer/FormDesigner.hpp"
#include "vcl/Backends.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// Opens the form (a new one when the file is not there yet) and the package's classes before
// anything is shown, so that a form that cannot be read leaves the terminal as it was.
int RunEdit(const TCommandLine& line) {
  if (line.Operands.size() != 1)
    throw TUsageError("edit takes one form file");
  ChooseScreenOf(line);
  LoadComponentClasses();
  std::unique_ptr<TDesignSession> session = OpenDesignSession(line.Operands[0]);
  std::unique_ptr<Controls::TBackend> screen;
  try {
    screen = Backends::InteractiveScreen();
  } catch (const std::exception& failure) {
    throw TInputError(std::string("edit: ") + failure.what());
  }
  Forms::TApplication& app = Forms::Application();
  const Forms::THeadlessAgain restore;
  app.SetBackend(std::move(screen));
  TFormDesigner designer(*session);
  designer.Show();
  app.Run();
  if (const std::optional<std::string> lost = Backends::ScreenLost(app.Backend()))
    throw TInputError("edit: " + *lost);
  return SysUtils::ExitStatusOfSignal(app.Backend().QuitSignal());
}

constexpr TOperandHelp Operands[] = {
    {"FORM", "the form file; when there is none yet, the form `designer new` makes"}};
constexpr TOption Options[] = {PackageOption, WindowOption, TerminalOption};
constexpr std::string_view Examples[] = {
    "designer edit clock.dfm",
    "designer edit new.dfm   # the form `designer new` makes, saved with Ctrl-S",
};

}  // namespace

const TCommand EditCommand{
    .Name = "edit",
    .Usage = "FORM",
    .Summary = "design FORM with the palette, the form and the object inspector",
    .Description =
        "Opens the palette, FORM as it is designed, and the object inspector: in windows of "
        "their own where a display can be reached (on Linux the X display DISPLAY names; "
        "--window asks for them, --terminal for the terminal), otherwise in the terminal, drawn "
        "in character cells; on Windows in windows. Without a display it needs a terminal.\n"
        "Keys: Tab, Shift-Tab the next window; in the palette Left, Right choose a class and "
        "Enter places it; on the form the arrows move the chosen component, Page Up, Page Down "
        "choose another, Delete removes it; in the inspector Up, Down choose a property and "
        "Enter edits it. Ctrl-Z undo, Ctrl-Y redo, Ctrl-S save FORM, Ctrl-Q quit (twice with "
        "unsaved changes). The mouse: click a class, then the form, to place it there; click a "
        "component to choose it, drag it to move it.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .Run = RunEdit,
};

}  // namespace Designer
