#include "PropertyArguments.hpp"

#include "Command.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

void AssignArgument(Classes::TComponent& component, const std::string& argument, std::size_t from) {
  const std::string_view assignment = std::string_view(argument).substr(from);
  try {
    Streaming::ReadPropertyText(component, assignment, component.Name().View());
  } catch (const Classes::EReadError& error) {
    std::string message = SysUtils::Quoted(argument) + ": column " +
                          std::to_string(error.Column() + static_cast<int>(from)) + ": " +
                          error.Reason();
    // Quotes typed without double quotes around them never reach the designer.
    const std::string_view name = assignment.substr(0, assignment.find('='));
    const bool quoted = argument.find('\'') != std::string::npos;
    if (!quoted && name.size() != assignment.size()) {
      try {
        const TypInfo::TPropertyPlace place = TypInfo::ResolvePropertyPath(component, name);
        const bool componentName =
            place.Prop == TypInfo::GetPropInfo(Classes::TComponent::ClassInfo, "Name");
        if (place.Prop->PropType->Kind == TypInfo::TTypeKind::String && !componentName) {
          message += " (a shell takes quotes away: \"" +
                     SysUtils::Excerpt(argument.substr(0, from + name.size()) + "='" +
                                       std::string(assignment.substr(name.size() + 1)) + "'") +
                     "\")";
        }
      } catch (
          const TypInfo::EPropertyPath&) {  // NOLINT(bugprone-empty-catch): the reader said why
      }
    }
    throw TInputError(message);
  }
}

}  // namespace Designer
