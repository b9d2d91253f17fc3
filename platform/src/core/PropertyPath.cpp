/*
 * Follows a dotted property path from an object to the last property named, and returns that
 * property with the object holding it. Each error carries the offset in the path of the part at
 * fault.
 */
#include <string>
#include <vector>

#include "vcl/Classes.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/TypInfo.hpp"

namespace TypInfo {

using SysUtils::Quoted;

TPropertyPlace ResolvePropertyPath(System::TObject& instance, std::string_view path) {
  TPropertyPlace place{&instance, nullptr};
  std::size_t offset = 0;
  for (;;) {
    const std::size_t dot = path.find('.', offset);
    // For "Font.Name" the first turn finds the dot at 4 and takes "Font"; the second starts at 5
    // and, with no dot left, takes the rest.
    const std::string_view part =
        path.substr(offset, dot == std::string_view::npos ? std::string_view::npos : dot - offset);
    if (!Classes::IsValidIdent(part))
      throw EPropertyPath("expected a property name, found " + Quoted(part), offset);
    const TClassInfo& type = place.Holder->ClassType();
    place.Prop = GetPropInfo(type, part);
    if (place.Prop == nullptr) {
      std::vector<std::string_view> names;
      for (const TPropInfo* prop : GetPropList(type)) names.push_back(prop->Name);
      throw EPropertyPath("expected a property of " + std::string(type.ClassName) +
                              ", found unknown property " + Quoted(part) +
                              SysUtils::DidYouMean(part, names),
                          offset);
    }
    // The last property is not read, so it may be of any kind and may hold no object.
    if (dot == std::string_view::npos)
      return place;
    if (place.Prop->PropType->Kind != TTypeKind::Class) {
      throw EPropertyPath("expected an object-typed property before '.', found " + Quoted(part),
                          offset);
    }
    System::TObject* inner = std::get<System::TObject*>(place.Prop->Get(*place.Holder));
    if (inner == nullptr)
      throw EPropertyPath("the property " + Quoted(part) + " holds no object", offset);
    // The next turn looks up Prop in this object's class, so a returned place always pairs a
    // property with its own holder.
    place.Holder = inner;
    offset = dot + 1;
  }
}

}  // namespace TypInfo
