#include <cstdio>

#include "Commands.hpp"
#include "FormStore.hpp"
#include "vcl/Backends.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// A paint may ask for another (a label taking the size of its new text); a few rounds settle
// any form, and a form that never settles still ends.
constexpr int MaxPaintRounds = 16;

// A control out of sight draws nothing: it is marked, so that it is not taken for one that shows
// an empty text.
void PrintTexts(const Classes::TComponent& owner, const Backends::THeadlessBackend& screen) {
  for (const Classes::TComponent* child : owner.Components()) {
    if (child->Name().IsEmpty())
      continue;
    if (const auto* control = dynamic_cast<const Controls::TControl*>(child)) {
      if (control->Showing()) {
        std::printf("%s: %s\n", SysUtils::ShownText(child->Name().View()).c_str(),
                    SysUtils::ShownText(screen.LastText(*control)).c_str());
      } else {
        std::printf("%s (hidden)\n", SysUtils::ShownText(child->Name().View()).c_str());
      }
    }
    PrintTexts(*child, screen);
  }
}

// Shows the form headless, serves its first paint, and prints what each control drew.
int RunRender(const TCommandLine& line) {
  if (line.Operands.size() != 1)
    throw TUsageError("render takes one form file");
  Forms::TApplication& application = Forms::Application();
  auto headless = std::make_unique<Backends::THeadlessBackend>();
  const Backends::THeadlessBackend& screen = *headless;
  application.SetBackend(std::move(headless));
  std::unique_ptr<Forms::TForm> form = LoadForm(line.Operands[0]);
  form->Show();
  for (int round = 0; round < MaxPaintRounds && application.ServePaints() > 0; ++round) {
  }
  PrintTexts(*form, screen);
  return 0;
}

constexpr TOperandHelp Operands[] = {FormOperand};
constexpr TOption Options[] = {PackageOption};
constexpr std::string_view Examples[] = {
    "designer render clock.dfm",
    "HOROLAN_FAKE_NOW=2027-03-05T14:07:00 designer render clock.dfm",
};

}  // namespace

const TCommand RenderCommand{
    .Name = "render",
    .Usage = "FORM",
    .Summary = "paint FORM once headless and print each control's text",
    .Description =
        "Paints FORM once off the screen and prints a line `Name: text` for each control, "
        "or `Name (hidden)` for one that is out of sight.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .Run = RunRender,
};

}  // namespace Designer
