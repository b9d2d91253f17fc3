#include "Commands.hpp"
#include "FormStore.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// `Component.Property=Value`, the value in form file syntax; the property may be dotted.
void Assign(Forms::TForm& form, const std::string& argument) {
  // The command line is in the locale's encoding, the form's text is the platform's.
  std::string assignment;
  try {
    assignment = SysUtils::TextFromLocale(argument);
  } catch (const System::EConvertError& error) {
    throw TInputError(error.what());
  }
  const std::size_t dot = assignment.find('.');
  const std::size_t equals = assignment.find('=');
  if (dot == std::string::npos || equals == std::string::npos || dot > equals) {
    throw TUsageError("expected Component.Property=Value, found '" + assignment + "'");
  }
  const std::string name = assignment.substr(0, dot);
  Classes::TComponent* component = FindByName(form, name);
  if (component == nullptr) {
    throw TInputError("'" + assignment + "': the form has no component named '" + name + "'");
  }
  try {
    Streaming::ReadPropertyText(*component, std::string_view(assignment).substr(dot + 1), name);
  } catch (const Classes::EReadError& error) {
    throw TInputError("'" + assignment + "': column " +
                      std::to_string(error.Column() + static_cast<int>(dot) + 1) + ": " +
                      error.Reason());
  }
}

// Every assignment is made before anything is saved: one bad assignment changes nothing.
int RunSet(TArguments arguments) {
  if (arguments.size() < 2)
    throw TUsageError("set takes a form file and at least one assignment");
  EditForm(arguments[0], [&](Forms::TForm& form) {
    for (const std::string& assignment : arguments.subspan(1)) Assign(form, assignment);
  });
  return 0;
}

}  // namespace

const TCommand SetCommand{"set", "FORM Component.Property=Value...",
                          "change properties of FORM's components and save it", RunSet};

}  // namespace Designer
