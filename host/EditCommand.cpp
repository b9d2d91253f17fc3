#include <filesystem>
#include <memory>
#include <system_error>

#include "ClassSource.hpp"
#include "Commands.hpp"
#include "FormStore.hpp"
#include "designer/FormDesigner.hpp"
#include "vcl/Backends.hpp"

namespace Designer {

namespace {

// Puts the application back on the headless screen however the run ends, so that the terminal
// or the windows are given back before the forms go.
struct THeadlessAgain {
  ~THeadlessAgain() {
    Forms::Application().SetBackend(std::make_unique<Backends::THeadlessBackend>());
  }
};

// Opens the form (a new one when the file is not there yet) and the package's classes before
// anything is shown, so that a form that cannot be read leaves the terminal as it was.
int RunEdit(TArguments arguments) {
  if (arguments.size() != 1)
    throw TUsageError("edit takes one form file");
  const std::string path = arguments[0];
  LoadComponentClasses();
  std::error_code error;
  std::unique_ptr<Forms::TForm> form =
      std::filesystem::exists(path, error) ? LoadFormToEdit(path) : NewDesignForm();
  TDesignSession session(std::move(form), path);
  std::unique_ptr<Forms::TBackend> screen;
  try {
    screen = Backends::InteractiveScreen();
  } catch (const std::exception& failure) {
    throw TInputError(std::string("edit: ") + failure.what());
  }
  Forms::TApplication& app = Forms::Application();
  const THeadlessAgain restore;
  app.SetBackend(std::move(screen));
  TFormDesigner designer(session);
  designer.Show();
  app.Run();
  const int signal = app.Backend().QuitSignal();
  return signal == 0 ? 0 : 128 + signal;
}

}  // namespace

const TCommand EditCommand{
    "edit", "FORM", "design FORM with the palette, the form and the object inspector", RunEdit};

}  // namespace Designer
