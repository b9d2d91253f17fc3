#include "PropertyArguments.hpp"

#include <vector>

#include "Command.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

TPropertyPlace FindProperty(System::TObject& instance, std::string_view path) {
  TPropertyPlace place{&instance, nullptr};
  for (;;) {
    const std::size_t dot = path.find('.');
    const std::string_view part = path.substr(0, dot);
    const TypInfo::TClassInfo& type = place.Holder->ClassType();
    place.Prop = TypInfo::GetPropInfo(type, part);
    if (place.Prop == nullptr) {
      std::vector<std::string_view> names;
      for (const TypInfo::TPropInfo* prop : TypInfo::GetPropList(type)) names.push_back(prop->Name);
      const std::string_view nearest = SysUtils::NearestText(part, names);
      throw TInputError(std::string(type.ClassName) + " has no property '" + std::string(part) +
                        "'" +
                        (nearest.empty() ? "" : "; did you mean " + std::string(nearest) + "?"));
    }
    if (dot == std::string_view::npos)
      return place;
    System::TObject* inner = place.Prop->PropType->Kind == TypInfo::TTypeKind::Class
                                 ? std::get<System::TObject*>(place.Prop->Get(*place.Holder))
                                 : nullptr;
    if (inner == nullptr) {
      throw TInputError(std::string(place.Prop->Name) +
                        " holds no object with properties of its own");
    }
    place.Holder = inner;
    path.remove_prefix(dot + 1);
  }
}

void AssignArgument(Classes::TComponent& component, const std::string& argument, std::size_t from) {
  const std::string_view assignment = std::string_view(argument).substr(from);
  try {
    Streaming::ReadPropertyText(component, assignment, component.Name().View());
  } catch (const Classes::EReadError& error) {
    std::string message = "'" + argument + "': column " +
                          std::to_string(error.Column() + static_cast<int>(from)) + ": " +
                          error.Reason();
    // Quotes typed without double quotes around them never reach the designer.
    const std::string_view name = assignment.substr(0, assignment.find('='));
    const bool quoted = argument.find('\'') != std::string::npos;
    if (!quoted && name.size() != assignment.size()) {
      try {
        const TPropertyPlace place = FindProperty(component, name);
        const bool componentName =
            place.Prop == TypInfo::GetPropInfo(Classes::TComponent::ClassInfo, "Name");
        if (place.Prop->PropType->Kind == TypInfo::TTypeKind::String && !componentName) {
          message += " (a shell takes quotes away: \"" + argument.substr(0, from + name.size()) +
                     "='" + std::string(assignment.substr(name.size() + 1)) + "'\")";
        }
      } catch (const TInputError&) {  // NOLINT(bugprone-empty-catch): the reader said why
      }
    }
    throw TInputError(message);
  }
}

}  // namespace Designer
