#include <iostream>

#include "Commands.hpp"
#include "FormStore.hpp"
#include "ShownOutput.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Streaming.hpp"

namespace Designer {

namespace {

int RunShow(TArguments arguments) {
  if (arguments.size() != 1)
    throw TUsageError("show takes one form file");
  WriteShownLines(std::cout, Streaming::WriteComponentText(*LoadForm(arguments[0])));
  return 0;
}

}  // namespace

const TCommand ShowCommand{"show", "FORM", "print FORM as the form writer writes it", RunShow};

}  // namespace Designer
