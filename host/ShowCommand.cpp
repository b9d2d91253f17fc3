#include <iostream>

#include "Commands.hpp"
#include "FormStore.hpp"
#include "ShownOutput.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Streaming.hpp"

namespace Designer {

namespace {

int RunShow(const TCommandLine& line) {
  if (line.Operands.size() != 1)
    throw TUsageError("show takes one form file");
  WriteFormTextOfOwn(LoadForm(line.Operands[0]),
                     [](std::string_view part) { WriteShownLines(std::cout, part); });
  return 0;
}

constexpr TOperandHelp Operands[] = {FormOperand};
constexpr TOption Options[] = {PackageOption};
constexpr std::string_view Examples[] = {"designer show clock.dfm"};

}  // namespace

const TCommand ShowCommand{
    .Name = "show",
    .Usage = "FORM",
    .Summary = "print FORM as the form writer writes it",
    .Description =
        "Prints FORM as a save would write it: the form writer's own spelling, each "
        "label at the size its text gives it.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .Run = RunShow,
};

}  // namespace Designer
