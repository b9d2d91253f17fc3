/*
 * Makes a new form file: once it has exactly one operand and stat finds nothing at that path, it
 * builds the default form and saves it there.
 */
#include <sys/stat.h>

#include "Commands.hpp"
#include "FormStore.hpp"
#include "NewForm.hpp"

namespace Designer {

namespace {

int RunNew(const TCommandLine& line) {
  if (line.Operands.size() != 1)
    throw TUsageError("new takes one form file");
  const std::string& path = line.Operands[0];
  struct stat info {};
  // A new form never replaces a form that is already there.
  if (::stat(path.c_str(), &info) == 0)
    throw TInputError(path + " already exists");
  // The form is a temporary held by its unique_ptr until the end of this statement, so it is freed
  // only after SaveNewForm returns or throws.
  SaveNewForm(path, *NewForm());
  return 0;
}

constexpr TOperandHelp Operands[] = {{"FORM", "the form file to make; it must not exist yet"}};
constexpr TOption Options[] = {PackageOption};
constexpr std::string_view Examples[] = {"designer new clock.dfm"};

}  // namespace

const TCommand NewCommand{
    .Name = "new",
    .Usage = "FORM",
    .Summary = "save a new form holding one THorolan to FORM",
    .Description =
        "Saves a new form, Form1, holding one clock label, Horolan1, at its defaults. "
        "`designer add` puts more components on it.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .Run = RunNew,
};

}  // namespace Designer
