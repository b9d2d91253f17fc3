/*
 * Carries out the add command: the operands are split into form, class, optional name and property
 * assignments, and the change itself runs in a callback handed to EditForm. Operand counts are
 * checked before EditForm is called, while the class, the container and the assignments are
 * resolved inside the callback, where the form is at hand. The new component's name is carried out
 * of the callback and printed only once EditForm has returned, so an exception on the way prints
 * no name.
 */
#include <cstdio>
#include <vector>

#include "Commands.hpp"
#include "FormEdits.hpp"
#include "FormStore.hpp"
#include "PropertyArguments.hpp"
#include "vcl/Controls.hpp"
#include "vcl/SysUtils.hpp"

// designer add FORM CLASS [NAME] [Property=Value...]: a component from the palette onto the form.
namespace Designer {

namespace {

// Returns the first palette class whose name matches, ignoring case. The names passed over are
// collected on the way, so a failed search can suggest one of them.
const TypInfo::TClassInfo& PaletteClass(std::string_view name) {
  std::vector<std::string_view> names;
  for (const Classes::TPalettePage& page : Classes::PalettePages()) {
    for (Classes::TComponentClass c : page.Classes) {
      if (SysUtils::SameText(c->ClassName, name))
        return *c;
      names.push_back(c->ClassName);
    }
  }
  // A class that is registered but on no palette page gets its own message, since its name was not
  // misspelt.
  if (const TypInfo::TClassInfo* known = Classes::GetClass(name)) {
    throw TInputError(std::string(known->ClassName) +
                      " is not on the palette; only the palette's classes are added (`designer "
                      "classes` lists them)");
  }
  throw TInputError("no class on the palette is named " + SysUtils::Quoted(name) +
                    SysUtils::DidYouMean(name, names) + " (`designer classes` lists the classes)");
}

int RunAdd(const TCommandLine& line) {
  if (line.Operands.size() < 2)
    throw TUsageError("add takes a form file and a class");
  std::size_t first = 2;
  std::string name;
  // The third operand is a name only if it has no '='. With `clock.dfm THorolan Alarm
  // ShowDate=False`, Alarm becomes the name and first moves to 3; without Alarm, first stays 2 and
  // name stays empty.
  if (first < line.Operands.size() && line.Operands[first].find('=') == std::string::npos)
    name = line.Operands[first++];
  const std::vector<std::string> parents = line.Values("--parent");
  if (parents.size() > 1)
    throw TUsageError("add takes one --parent");
  std::string added;
  EditForm(line.Operands[0], [&](Forms::TForm& form) {
    const TypInfo::TClassInfo& info = PaletteClass(line.Operands[1]);
    Classes::TComponent* component = nullptr;
    // Only finding the container and creating the component are covered here; errors from the
    // assignments below leave the callback as they were thrown.
    try {
      Controls::TWinControl* container =
          parents.empty() ? nullptr : &ContainerNamed(form, parents.front());
      component = &AddComponent(form, info, name, container);
    } catch (const Classes::EComponentError& error) {
      throw TInputError(error.what());
    }
    // A second word without '=' also ends up here, because only the third operand can be the name.
    for (std::size_t next = first; next < line.Operands.size(); ++next)
      AssignArgument(*component, line.Operands[next]);
    added = component->Name().View();
  });
  std::printf("%s\n", SysUtils::ShownText(added).c_str());
  return 0;
}

constexpr TOperandHelp Operands[] = {
    FormOperand,
    {"CLASS", "a class of the palette (`designer classes` lists them), in any case"},
    {"NAME",
     "the new component's name; by default the class's name without its T and the "
     "first number free: Horolan2"},
    {"Property=Value", "a published property of the new component and its value"},
};
// RunAdd asks for --parent by this exact spelling, so the two must change together.
constexpr TOption Options[] = {
    {"--parent", "NAME",
     "put it inside the component NAME (a TPanel), its Left and Top from the panel's corner"},
    PackageOption,
};
constexpr std::string_view Examples[] = {
    "designer add clock.dfm THorolan",
    "designer add clock.dfm THorolan Alarm ShowDate=False Top=40",
    "designer add clock.dfm TPanel && designer add clock.dfm THorolan --parent Panel1",
};

}  // namespace

const TCommand AddCommand{
    .Name = "add",
    .Usage = "FORM CLASS [NAME] [Property=Value...]",
    .Summary = "put a new component on FORM and save it; prints its name",
    .Description =
        "Puts a new component of CLASS on FORM (inside the panel that --parent names), at the "
        "first place where it covers no other control, sets its properties, saves FORM and prints "
        "the new component's name. "
        "A name is an identifier that no other component of the form, nor the form "
        "itself, bears in any case.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .TakesValues = true,
    .Run = RunAdd,
};

}  // namespace Designer
