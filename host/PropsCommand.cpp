#include <memory>
#include <vector>

#include "Commands.hpp"
#include "FormStore.hpp"
#include "TextTable.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

// designer props CLASS: a class's published properties as form files and `set` know them.
namespace Designer {

namespace {

const TypInfo::TClassInfo& RegisteredClass(std::string_view name) {
  if (const TypInfo::TClassInfo* info = Classes::GetClass(name))
    return *info;
  std::vector<std::string_view> names;
  for (const TypInfo::TClassInfo* c : Classes::RegisteredClasses()) names.push_back(c->ClassName);
  throw TInputError("no class named " + SysUtils::Quoted(name) + " is registered" +
                    SysUtils::DidYouMean(name, names) + " (`designer classes` lists them)");
}

std::string DefaultText(const TypInfo::TPropInfo& prop, const System::TObject* fresh) {
  switch (prop.Default.Kind) {
    case TypInfo::TPropDefault::TKind::Ordinal:
      return Streaming::PropertyValueText(prop, prop.Default.Ordinal);
    case TypInfo::TPropDefault::TKind::EmptyText:
      return "''";
    case TypInfo::TPropDefault::TKind::None:
      break;
  }
  if (fresh == nullptr || prop.PropType->Kind == TypInfo::TTypeKind::Class)
    return "none";
  return "none (new: " + Streaming::PropertyValueText(prop, prop.Get(*fresh)) + ")";
}

std::string StoredText(const TypInfo::TPropInfo& prop, std::string_view within) {
  if (TypInfo::HasStoredRule(prop))
    return std::string(prop.StoredRule);
  std::string rule =
      prop.Default.Kind == TypInfo::TPropDefault::TKind::None ? "always" : "unless default";
  if (!within.empty())
    rule += ", with " + std::string(within);
  return rule;
}

// The rows of `info`'s properties in table order, ancestors' first; an object-typed property's
// parts follow it, by their dotted names.
void AddRows(TTextTable& table, const TypInfo::TClassInfo& info, const System::TObject* fresh,
             const std::string& prefix) {
  for (const TypInfo::TPropInfo* prop : TypInfo::GetPropList(info)) {
    table.push_back({prefix + std::string(prop->Name), std::string(prop->PropType->Name),
                     DefaultText(*prop, fresh),
                     StoredText(*prop, prefix.substr(0, prefix.empty() ? 0 : prefix.size() - 1))});
    const TypInfo::TClassInfo* inner = prop->PropType->ClassType;
    if (prop->PropType->Kind == TypInfo::TTypeKind::Class && inner != nullptr) {
      const System::TObject* part = fresh ? std::get<System::TObject*>(prop->Get(*fresh)) : nullptr;
      AddRows(table, *inner, part, prefix + std::string(prop->Name) + ".");
    }
  }
}

// The names a property's value may be given by: True and False, an enumeration's elements, the
// names of colours and cursors. None for the other kinds.
std::vector<std::string_view> ValueNames(const TypInfo::TTypeInfo& type) {
  switch (type.Kind) {
    case TypInfo::TTypeKind::Boolean:
      return {"True", "False"};
    case TypInfo::TTypeKind::Enumeration:
      return {type.ElementNames.begin(), type.ElementNames.end()};
    case TypInfo::TTypeKind::Integer: {
      std::vector<std::string_view> names;
      for (const TypInfo::TIdentMapEntry& ident : type.Idents) names.push_back(ident.Name);
      return names;
    }
    default:
      return {};
  }
}

// One line for each property whose value has names: its dotted name, then the names.
void PrintValueNames(const TypInfo::TClassInfo& info, const std::string& prefix) {
  for (const TypInfo::TPropInfo* prop : TypInfo::GetPropList(info)) {
    const std::string path = prefix + std::string(prop->Name);
    if (prop->PropType->Kind == TypInfo::TTypeKind::Class && prop->PropType->ClassType) {
      PrintValueNames(*prop->PropType->ClassType, path + ".");
      continue;
    }
    const std::vector<std::string_view> names = ValueNames(*prop->PropType);
    if (names.empty())
      continue;
    std::string out = path;
    for (std::string_view name : names) out += " " + std::string(name);
    std::printf("%s\n", out.c_str());
  }
}

int RunProps(const TCommandLine& line) {
  if (line.Operands.size() != 1)
    throw TUsageError("props takes one class name");
  RegisterFormClasses();
  const TypInfo::TClassInfo& info = RegisteredClass(line.Operands[0]);
  if (line.Has("--values")) {
    PrintValueNames(info, "");
    return 0;
  }
  // A new one shows what a property is when no default is recorded for it.
  std::unique_ptr<Classes::TComponent> fresh(info.Create ? info.Create(nullptr) : nullptr);
  std::printf("%.*s, module %.*s: published properties in the order of its table\n",
              static_cast<int>(info.ClassName.size()), info.ClassName.data(),
              static_cast<int>(info.UnitName.size()), info.UnitName.data());
  TTextTable table = {{"property", "type", "default", "stored"}};
  AddRows(table, info, fresh.get(), "");
  PrintTable(stdout, table);
  std::printf("default: the value form files leave out; none (new: X): a new %.*s has X\n",
              static_cast<int>(info.ClassName.size()), info.ClassName.data());
  return 0;
}

constexpr TOperandHelp Operands[] = {{"CLASS", "a registered class, in any case"}};
constexpr TOption Options[] = {
    PackageOption,
    {"--values", "",
     "list instead, one line each, the properties whose values have names, and the names"},
};
constexpr std::string_view Examples[] = {"designer props THorolan", "designer props TForm",
                                         "designer props THorolan --values"};

}  // namespace

const TCommand PropsCommand{
    .Name = "props",
    .Usage = "CLASS",
    .Summary = "list CLASS's published properties: type, default, when stored",
    .Description =
        "Lists the published properties of CLASS in the order of its table, its ancestors' "
        "first: each one's type, its default (what form files leave out) and when a form "
        "file stores it. The font follows with its parts (Font.Color...).",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .Run = RunProps,
};

}  // namespace Designer
