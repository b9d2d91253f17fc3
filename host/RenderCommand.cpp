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

void PrintTexts(const Classes::TComponent& owner, const Backends::THeadlessBackend& screen) {
  for (const Classes::TComponent* child : owner.Components()) {
    if (child->Name().IsEmpty())
      continue;
    if (const auto* control = dynamic_cast<const Controls::TControl*>(child)) {
      std::printf("%s: %s\n", SysUtils::ShownText(child->Name().View()).c_str(),
                  SysUtils::ShownText(screen.LastText(*control)).c_str());
    }
    PrintTexts(*child, screen);
  }
}

// Shows the form headless, serves its first paint, and prints what each control drew.
int RunRender(TArguments arguments) {
  if (arguments.size() != 1)
    throw TUsageError("render takes one form file");
  Forms::TApplication& application = Forms::Application();
  auto headless = std::make_unique<Backends::THeadlessBackend>();
  const Backends::THeadlessBackend& screen = *headless;
  application.SetBackend(std::move(headless));
  std::unique_ptr<Forms::TForm> form = LoadForm(arguments[0]);
  form->Show();
  for (int round = 0; round < MaxPaintRounds && application.ServePaints() > 0; ++round) {
  }
  PrintTexts(*form, screen);
  return 0;
}

}  // namespace

const TCommand RenderCommand{"render", "FORM",
                             "paint FORM once headless and print each control's text", RunRender};

}  // namespace Designer
