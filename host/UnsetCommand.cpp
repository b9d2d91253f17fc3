/*
 * Runs the command that puts properties back to their defaults. RunUnset checks the arguments,
 * then has EditForm open the form and hand it to a function that splits each argument into a
 * component name and a property path. Unset resolves the path, picks the default from the
 * property's type information or from a newly made component of the same class, and sets it.
 * Errors travel as exceptions, and each one raised while the form is edited is given the argument
 * it belongs to.
 */
#include <memory>

#include "Commands.hpp"
#include "FormStore.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

// designer unset FORM Component.Property...: properties back to their defaults, which form
// files leave out.
namespace Designer {

namespace {

bool IsComponentName(const TypInfo::TPropertyPlace& place) {
  // Compares the property record itself, not its name, so that Font.Name, a font's own property,
  // is not taken for the component's Name.
  return place.Prop == TypInfo::GetPropInfo(Classes::TComponent::ClassInfo, "Name") &&
         dynamic_cast<Classes::TComponent*>(place.Holder) != nullptr;
}

// The value the property has on a new component of the same class: the default of a font's
// parts, and of a font as a whole.
TypInfo::TPropValue NewComponentValue(const Classes::TComponent& component, std::string_view path,
                                      std::unique_ptr<Classes::TComponent>& fresh) {
  const TypInfo::TClassInfo& info = component.ClassType();
  if (info.Create == nullptr)
    throw TInputError("a new " + std::string(info.ClassName) + " cannot be made to compare with");
  // The caller keeps the new component: for a font the value is an object inside it, which would
  // be gone before Unset could set it if the component were freed here.
  fresh.reset(info.Create(nullptr));
  const TypInfo::TPropertyPlace place = TypInfo::ResolvePropertyPath(*fresh, path);
  return place.Prop->Get(*place.Holder);
}

void Unset(Classes::TComponent& component, std::string_view path) {
  const TypInfo::TPropertyPlace place = TypInfo::ResolvePropertyPath(component, path);
  const TypInfo::TPropInfo& prop = *place.Prop;
  if (IsComponentName(place))
    throw TInputError("a component's Name cannot be unset: the form knows it by its name");
  std::unique_ptr<Classes::TComponent> fresh;  // lives until its value has been copied
  TypInfo::TPropValue value;
  switch (prop.Default.Kind) {
    case TypInfo::TPropDefault::TKind::Ordinal:
      value = prop.Default.Ordinal;
      break;
    case TypInfo::TPropDefault::TKind::EmptyText:
      value = System::AnsiString();
      break;
    case TypInfo::TPropDefault::TKind::None: {
      // A font, and each part of it, go back to a new component's; the font then leaves the
      // file once all of it is back. Anything else without a default is always stored.
      value = NewComponentValue(component, path, fresh);
      // For Font.Color the holder is the font, so the value is taken; for Font the holder is the
      // component but the property is an object, so it is taken too. Left is neither, and is
      // refused with a new component's value in the message.
      const bool partOfObject = place.Holder != &component;
      if (!partOfObject && prop.PropType->Kind != TypInfo::TTypeKind::Class) {
        throw TInputError(std::string(prop.Name) +
                          " has no default: form files always store it (a new " +
                          std::string(component.ClassName()) + " has " +
                          Streaming::PropertyValueText(prop, value) + "); set it instead");
      }
      break;
    }
  }
  prop.Set(*place.Holder, value);
}

int RunUnset(const TCommandLine& line) {
  if (line.Operands.size() < 2)
    throw TUsageError("unset takes a form file and at least one Component.Property");
  // Every argument is checked for its form before the form file is opened. One with '=' carries a
  // value, which unset does not take.
  for (std::size_t i = 1; i < line.Operands.size(); ++i) {
    const std::string& argument = line.Operands[i];
    if (argument.find('.') == std::string::npos || argument.find('=') != std::string::npos)
      throw TUsageError("expected Component.Property, found " + SysUtils::Quoted(argument));
  }
  EditForm(line.Operands[0], [&](Forms::TForm& form) {
    for (std::size_t i = 1; i < line.Operands.size(); ++i) {
      const std::string& argument = line.Operands[i];
      // Only the first dot parts the name from the path: Horolan1.Font.Color gives the component
      // Horolan1 and the path Font.Color.
      const std::size_t dot = argument.find('.');
      const std::string name = argument.substr(0, dot);
      Classes::TComponent* component = FindByName(form, name);
      try {
        if (component == nullptr)
          throw TInputError("the form has no component named " + SysUtils::Quoted(name));
        Unset(*component, std::string_view(argument).substr(dot + 1));
      } catch (const std::exception& error) {
        // Whatever went wrong is thrown again with the argument in front, so that with several
        // arguments the message tells which one failed.
        throw TInputError(SysUtils::Quoted(argument) + ": " + error.what());
      }
    }
  });
  return 0;
}

constexpr TOperandHelp Operands[] = {
    FormOperand,
    {"Component.Property",
     "a property with a default (`designer props CLASS` "
     "shows them), the font, or a part of it"},
};
constexpr TOption Options[] = {PackageOption};
constexpr std::string_view Examples[] = {
    "designer unset clock.dfm Horolan1.ShowDate Horolan1.Font",
    "designer unset clock.dfm Horolan1.Font.Color",
};

}  // namespace

const TCommand UnsetCommand{
    .Name = "unset",
    .Usage = "FORM Component.Property...",
    .Summary = "put properties back to their defaults and save FORM",
    .Description =
        "Puts each property back to its default, which form files leave out, and saves FORM. The "
        "font and its parts go back to those of a new component; the font leaves the file once "
        "all of it is back. A property without a default (Left, TimeSep) is always stored: set "
        "it instead.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .Run = RunUnset,
};

}  // namespace Designer
