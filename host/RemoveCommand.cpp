#include "Commands.hpp"
#include "FormStore.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

int RunRemove(const TCommandLine& line) {
  if (line.Operands.size() < 2)
    throw TUsageError("remove takes a form file and at least one component name");
  EditForm(line.Operands[0], [&](Forms::TForm& form) {
    for (std::size_t i = 1; i < line.Operands.size(); ++i) {
      const std::string& name = line.Operands[i];
      Classes::TComponent* component = FindByName(form, name);
      if (component == nullptr)
        throw TInputError("the form has no component named " + SysUtils::Quoted(name));
      if (component == &form) {
        throw TInputError(SysUtils::Quoted(name) +
                          " is the form itself; remove takes the components on it");
      }
      delete component;  // it leaves its owner, and takes what it owns with it
    }
  });
  return 0;
}

constexpr TOperandHelp Operands[] = {
    FormOperand,
    {"NAME", "a component of the form, in any case; what it holds goes with it"},
};
constexpr TOption Options[] = {PackageOption};
constexpr std::string_view Examples[] = {"designer remove clock.dfm Horolan2"};

}  // namespace

const TCommand RemoveCommand{
    .Name = "remove",
    .Usage = "FORM NAME...",
    .Summary = "take components off FORM and save it",
    .Description =
        "Takes the named components off FORM and saves it; a name the form does not hold "
        "changes nothing.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .Run = RunRemove,
};

}  // namespace Designer
