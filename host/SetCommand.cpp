#include "Commands.hpp"
#include "FormStore.hpp"
#include "PropertyArguments.hpp"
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
    throw TUsageError("expected Component.Property=Value, found " + SysUtils::Quoted(assignment));
  }
  const std::string name = assignment.substr(0, dot);
  Classes::TComponent* component = FindByName(form, name);
  if (component == nullptr) {
    throw TInputError(SysUtils::Quoted(assignment) + ": the form has no component named " +
                      SysUtils::Quoted(name));
  }
  AssignArgument(*component, assignment, dot + 1);
}

// Every assignment is made before anything is saved: one bad assignment changes nothing.
int RunSet(const TCommandLine& line) {
  if (line.Operands.size() < 2)
    throw TUsageError("set takes a form file and at least one assignment");
  EditForm(line.Operands[0], [&](Forms::TForm& form) {
    for (std::size_t i = 1; i < line.Operands.size(); ++i) Assign(form, line.Operands[i]);
  });
  return 0;
}

constexpr TOperandHelp Operands[] = {
    FormOperand,
    {"Component.Property=Value",
     "a component of the form, or the form itself, by name; "
     "one of its published properties (`designer props "
     "CLASS` lists them; Font.Name for a part of the font); "
     "and the value as a form file writes it"},
};
constexpr TOption Options[] = {PackageOption};
constexpr std::string_view Examples[] = {
    "designer set clock.dfm Horolan1.ShowDate=False Horolan1.Font.Color=clRed",
    "designer set clock.dfm \"Horolan1.TimeSep='.'\" Horolan1.Font.Size=12",
    "designer set clock.dfm 'Form1.Width=$FF' Horolan1.Name=Clock",
};

}  // namespace

const TCommand SetCommand{
    .Name = "set",
    .Usage = "FORM Component.Property=Value...",
    .Summary = "change properties of FORM's components and save it",
    .Description =
        "Changes properties of the components of FORM and saves it. Every assignment is "
        "made before anything is saved: one that cannot be made changes nothing.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .TakesValues = true,
    .Run = RunSet,
};

}  // namespace Designer
