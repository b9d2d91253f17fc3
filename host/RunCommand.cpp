#include "Commands.hpp"
#include "FormStore.hpp"
#include "LiveForm.hpp"
#include "vcl/Streaming.hpp"

namespace Designer {

namespace {

// Loads the form before anything else, so a form that cannot be read leaves the terminal as it
// was; then shows it live until the user quits. A save never overwrites what another writer put
// in the file since it was loaded.
int RunRun(TArguments arguments) {
  if (arguments.size() != 1)
    throw TUsageError("run takes one form file");
  const std::string path = arguments[0];
  std::string onDisk = Streaming::ReadComponentFileText(path);
  std::unique_ptr<Forms::TForm> form = ReadForm(onDisk, path);
  return RunLive(*form, [&] {
    onDisk = Streaming::EditComponentFile(path, [&](std::string_view now) {
      if (now != onDisk) {
        throw TInputError(path +
                          " changed on disk since it was loaded; not saved, so that the "
                          "other change stays (quit and run it again to see it)");
      }
      return Streaming::WriteComponentText(*form);
    });
    return "saved " + path;
  });
}

}  // namespace

const TCommand RunCommand{
    "run", "FORM", "show FORM live in the terminal until q (a log of its texts otherwise)", RunRun};

}  // namespace Designer
