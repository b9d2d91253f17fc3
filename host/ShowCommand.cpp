#include <cstdio>

#include "Commands.hpp"
#include "FormStore.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Streaming.hpp"

namespace Designer {

namespace {

int RunShow(TArguments arguments) {
  if (arguments.size() != 1)
    throw TUsageError("show takes one form file");
  const std::string text = Streaming::WriteComponentText(*LoadForm(arguments[0]));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace

const TCommand ShowCommand{"show", "FORM", "print FORM as the form writer writes it", RunShow};

}  // namespace Designer
