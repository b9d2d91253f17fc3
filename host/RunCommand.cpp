#include "Commands.hpp"
#include "FormStore.hpp"
#include "LiveForm.hpp"

namespace Designer {

namespace {

// Loads the form before anything else, so a form that cannot be read leaves the terminal as it
// was; then shows it live until the user quits.
int RunRun(TArguments arguments) {
  if (arguments.size() != 1)
    throw TUsageError("run takes one form file");
  const std::string path = arguments[0];
  std::unique_ptr<Forms::TForm> form = LoadForm(path);
  return RunLive(*form, [&] {
    SaveForm(path, *form);
    return "saved " + path;
  });
}

}  // namespace

const TCommand RunCommand{
    "run", "FORM", "show FORM live in the terminal until q (a log of its texts otherwise)", RunRun};

}  // namespace Designer
