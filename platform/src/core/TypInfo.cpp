/*
 * Answers questions about classes from their static descriptions, following Parent links from a
 * class up to its root. Classes and properties are told apart by address, and the property
 * pointers handed out point into those descriptions.
 */
#include "vcl/TypInfo.hpp"

#include <algorithm>

#include "vcl/SysUtils.hpp"

namespace TypInfo {

constinit const TTypeInfo IntegerType{"Integer", TTypeKind::Integer};
constinit const TTypeInfo BooleanType{"Boolean", TTypeKind::Boolean};
constinit const TTypeInfo StringType{"AnsiString", TTypeKind::String};

bool InheritsFrom(const TClassInfo& info, const TClassInfo& ancestor) {
  for (const TClassInfo* c = &info; c != nullptr; c = c->Parent) {
    if (c == &ancestor)
      return true;
  }
  return false;
}

System::TList<const TPropInfo*> GetPropList(const TClassInfo& info) {
  System::TList<const TClassInfo*> chain;
  for (const TClassInfo* c = &info; c != nullptr; c = c->Parent) chain.push_back(c);
  System::TList<const TPropInfo*> props;
  // Walks the chain backwards, so the root ancestor's properties come first and the class's own
  // last.
  for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
    for (const TPropInfo& p : (*c)->Properties) props.push_back(&p);
  }
  return props;
}

const TPropInfo* GetPropInfo(const TClassInfo& info, std::string_view name) {
  // Starts at the class itself, so a property declared again there hides the ancestor's.
  for (const TClassInfo* c = &info; c != nullptr; c = c->Parent) {
    auto found = std::find_if(c->Properties.begin(), c->Properties.end(),
                              [&](const TPropInfo& p) { return SysUtils::SameText(p.Name, name); });
    if (found != c->Properties.end())
      return &*found;
  }
  return nullptr;
}

// The kind of default must match the type the getter yields, or std::get throws. Without a default
// no value counts as one.
bool IsDefaultValue(const System::TObject& instance, const TPropInfo& prop) {
  switch (prop.Default.Kind) {
    case TPropDefault::TKind::None:
      return false;
    case TPropDefault::TKind::EmptyText:
      return std::get<System::AnsiString>(prop.Get(instance)).IsEmpty();
    case TPropDefault::TKind::Ordinal:
      return std::get<std::int64_t>(prop.Get(instance)) == prop.Default.Ordinal;
  }
  return false;
}

}  // namespace TypInfo
