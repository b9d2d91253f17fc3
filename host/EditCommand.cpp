/*
 * Runs the interactive designer on one form file. Everything that can fail on bad input, from the
 * grid size to the packages, the form and the screen, is settled before the application takes the
 * screen over. The event loop then runs in an inner block, and its outcome is carried out of that
 * block in local variables, to be reported once the block's objects are gone.
 */
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "ClassSource.hpp"
#include "Commands.hpp"
#include "ScreenOption.hpp"
#include "designer/DesignerRun.hpp"
#include "vcl/Backends.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

constexpr TOption GridOption{
    "--grid", "N",
    "keep drags, placing and the arrows to a grid of N pixels (1 to 64; 1 lets them go "
    "anywhere); the default is HOROLAN_GRID, else 8. In the terminal they keep to the grid "
    "points on cells' edges, and the grid shows once it spans more than a cell both ways"};
// The help text of --grid states this limit in words, so the two have to be changed together.
constexpr int MostGrid = 64;

// The grid `text` names, where it came from named in the error for one that is not a size.
std::optional<int> GridOf(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "8px" parses as 8 but stops short of the end and is
  // refused, as are "", "+8", "0" and "65". A number too large for an int comes back as an error
  // code.
  if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > MostGrid)
    return std::nullopt;
  return value;
}

// The option wins over the environment, and HOROLAN_GRID is not even looked at when --grid is
// given. A bad option is a usage error with exit status 1, a bad variable an input error with
// status 2.
int GridSizeOf(const TCommandLine& line) {
  const std::vector<std::string> given = line.Values(GridOption.Name);
  if (!given.empty()) {
    // When the option is repeated the last one counts, and the earlier ones are not checked.
    const std::optional<int> grid = GridOf(given.back());
    if (!grid)
      throw TUsageError("--grid takes a number of pixels from 1 to " + std::to_string(MostGrid) +
                        ", not '" + given.back() + "'");
    return *grid;
  }
  const char* environment = std::getenv("HOROLAN_GRID");
  // A variable set to nothing counts as not set.
  if (environment == nullptr || *environment == '\0')
    return TDesignSurface::DefaultGridSize;
  const std::optional<int> grid = GridOf(environment);
  if (!grid)
    throw TInputError("HOROLAN_GRID is a number of pixels from 1 to " + std::to_string(MostGrid) +
                      ", not '" + environment + "'");
  return *grid;
}

// Opens the form (a new one when the file is not there yet) and the package's classes before
// anything is shown, so that a form that cannot be read leaves the terminal as it was; says,
// once the terminal is given back, where unsaved changes were left.
int RunEdit(const TCommandLine& line) {
  if (line.Operands.size() != 1)
    throw TUsageError("edit takes one form file");
  ChooseScreenOf(line);
  // Read before the packages are opened, so a wrong size is reported without loading anything.
  const int grid = GridSizeOf(line);
  LoadComponentClasses();
  // Follows the loading of the classes, since the form may name classes that the packages
  // register.
  std::unique_ptr<TDesignSession> session = OpenDesignSession(line.Operands[0]);
  std::unique_ptr<Controls::TBackend> screen;
  try {
    screen = Backends::InteractiveScreen();
  } catch (const std::exception& failure) {
    // Rethrown with the command's name in front, as an input error.
    throw TInputError(std::string("edit: ") + failure.what());
  }
  // Ctrl-C copies in the designer, as in every other; SIGINT from elsewhere still ends it.
  screen->SetCtrlCQuits(false);
  Forms::TApplication& app = Forms::Application();
  // These outlive the block below, whose objects must be destroyed before anything is reported.
  std::string left;
  std::optional<std::string> lost;
  int signal = 0;
  {
    // Declared first in the block and therefore destroyed last, after the run and the recent
    // files, also when an exception leaves the block.
    const Forms::THeadlessAgain restore;
    // Ownership passes to the application here and `screen` is null afterwards, so settings such
    // as SetCtrlCQuits have to be made before this line.
    app.SetBackend(std::move(screen));
    TRecentFiles recent(RecentFilesPath());
    // The run is given a pointer to `recent`, which is declared before it and so outlives it.
    TDesignerRun run(std::move(session), &recent, grid);
    run.Show();
    app.Run();
    // The signal and the loss are asked of the backend inside the block, while it is still the one
    // that ran the loop.
    signal = app.Backend().QuitSignal();
    lost = Backends::ScreenLost(app.Backend());
    // Whatever ended the run, unsaved changes are left where the next edit finds them.
    left = run.Finish();
  }
  // Printed before the throw below, so that a user whose screen was lost still learns where the
  // changes are.
  if (!left.empty())
    std::fprintf(stderr, "designer: %s\n", left.c_str());
  // A lost screen takes precedence over a signal: the throw ends the program with status 2, and
  // the signal's own status is not used.
  if (lost)
    throw TInputError("edit: " + *lost);
  return SysUtils::ExitStatusOfSignal(signal);
}

constexpr TOperandHelp Operands[] = {
    {"FORM", "the form file; when there is none yet, the form `designer new` makes"}};
// main acts on --package before RunEdit starts; --grid is read by GridSizeOf.
constexpr TOption Options[] = {PackageOption, WindowOption, TerminalOption, GridOption};
constexpr std::string_view Examples[] = {
    "designer edit clock.dfm",
    "designer edit new.dfm   # the form `designer new` makes, saved with Ctrl-S",
};

}  // namespace

// Usage and Operands only feed the help. The rule of exactly one form file is kept by RunEdit,
// since parsing does not count operands.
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
        "choose another (with Shift, one more; Ctrl-A all), Delete removes the chosen, l r t b c m "
        "h v "
        "line them up; in the inspector Up, Down choose a property and "
        "Enter edits it. Ctrl-C copy, Ctrl-Z undo, Ctrl-Y redo, Ctrl-S save FORM (merging "
        "another writer's changes, asking about those both made), Ctrl-W save as another file, "
        "Ctrl-R reload FORM, Ctrl-Q quit "
        "(twice with unsaved changes), F1 or ? every key, F10 the menus (File: New, Open, "
        "Save, Save As, Revert, the recent files, Quit; Edit; Help), a right-click on the form "
        "its Edit menu. Unsaved changes go to FORM~recover a few "
        "seconds after the last and when a signal or a closed terminal ends the designer; the "
        "next edit of FORM offers to restore them. The mouse: click a class, then the form, to "
        "place it there; click a "
        "component to choose it, drag it to move it.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .Run = RunEdit,
};

}  // namespace Designer
