#include <functional>
#include <string>

#include "core/OutOfMemory.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Streaming.hpp"

namespace Streaming {

namespace {

using Classes::EWriteError;
using Classes::TComponent;

bool Printable(char c) {
  return c >= 32 && c <= 126;
}

// Quoted runs for printable characters, a quote doubled, #N for every other byte: 'a'#9'b'.
void AppendString(std::string& out, std::string_view text) {
  if (text.empty()) {
    out += "''";
    return;
  }
  bool quoted = false;
  for (char c : text) {
    if (Printable(c)) {
      if (!quoted)
        out += '\'';
      quoted = true;
      out += c;
      if (c == '\'')
        out += '\'';
      continue;
    }
    if (quoted)
      out += '\'';
    quoted = false;
    out += '#';
    out += std::to_string(static_cast<unsigned char>(c));
  }
  if (quoted)
    out += '\'';
}

[[noreturn]] void CannotWrite(const TypInfo::TPropInfo& prop, std::int64_t value) {
  throw EWriteError("Cannot write " + std::string(prop.Name) + ": the value " +
                    std::to_string(value) + " has no name in " + std::string(prop.PropType->Name));
}

void AppendValue(std::string& out, const TypInfo::TPropInfo& prop,
                 const TypInfo::TPropValue& value) {
  const TypInfo::TTypeInfo& type = *prop.PropType;
  if (type.Kind == TypInfo::TTypeKind::String) {
    AppendString(out, std::get<System::AnsiString>(value).View());
    return;
  }
  const std::int64_t ordinal = std::get<std::int64_t>(value);
  switch (type.Kind) {
    case TypInfo::TTypeKind::Integer:
      for (const TypInfo::TIdentMapEntry& ident : type.Idents) {
        if (ident.Value == ordinal) {
          out += ident.Name;
          return;
        }
      }
      out += std::to_string(ordinal);
      return;
    case TypInfo::TTypeKind::Boolean:
      out += ordinal != 0 ? "True" : "False";
      return;
    case TypInfo::TTypeKind::Enumeration:
      if (ordinal < 0 || ordinal >= static_cast<std::int64_t>(type.ElementNames.size())) {
        CannotWrite(prop, ordinal);
      }
      out += type.ElementNames[static_cast<std::size_t>(ordinal)];
      return;
    case TypInfo::TTypeKind::Set: {
      out += '[';
      std::int64_t rest = ordinal;
      for (std::size_t bit = 0; bit < type.ElementNames.size() && bit < 63; ++bit) {
        const std::int64_t mask = std::int64_t{1} << bit;
        if ((ordinal & mask) == 0)
          continue;
        if (rest != ordinal)
          out += ", ";
        out += type.ElementNames[bit];
        rest &= ~mask;
      }
      if (rest != 0)
        CannotWrite(prop, ordinal);
      out += ']';
      return;
    }
    case TypInfo::TTypeKind::String:
    case TypInfo::TTypeKind::Class:
      break;
  }
}

void Indent(std::string& out, int depth) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void WriteProperties(std::string& out, const System::TObject& instance, const std::string& prefix,
                     int depth);

// The properties that `info` publishes itself, after those of its ancestors, as GetPropList
// lists them, but walked in place: a save visits every component, and a list for each would
// be allocations that grow with the form.
void WriteClassProperties(std::string& out, const TypInfo::TClassInfo& info,
                          const System::TObject& instance, const std::string& prefix, int depth) {
  if (info.Parent != nullptr)
    WriteClassProperties(out, *info.Parent, instance, prefix, depth);
  for (const TypInfo::TPropInfo& published : info.Properties) {
    const TypInfo::TPropInfo* prop = &published;
    // A component's name is in its `object` line.
    if (prefix.empty() && prop->Name == "Name" && dynamic_cast<const TComponent*>(&instance)) {
      continue;
    }
    if (!prop->Stored(instance))
      continue;
    const TypInfo::TPropValue value = prop->Get(instance);
    if (prop->PropType->Kind == TypInfo::TTypeKind::Class) {
      if (const System::TObject* inner = std::get<System::TObject*>(value)) {
        WriteProperties(out, *inner, prefix + std::string(prop->Name) + ".", depth);
      }
      continue;
    }
    if (TypInfo::IsDefaultValue(instance, *prop))
      continue;
    Indent(out, depth);
    out += prefix;
    out += prop->Name;
    out += " = ";
    AppendValue(out, *prop, value);
    out += '\n';
  }
}

// The published properties of `instance`, those of class-typed properties by dotted name.
void WriteProperties(std::string& out, const System::TObject& instance, const std::string& prefix,
                     int depth) {
  WriteClassProperties(out, instance.ClassType(), instance, prefix, depth);
}

// Where the text goes as it is written: whole into `out`, or on to `part` each time `out` holds
// enough whole lines.
struct TTextOut {
  std::string& Out;
  const std::function<void(std::string_view)>* Part = nullptr;

  // A part large enough that handing it on costs little, small enough to stay in the caches.
  static constexpr std::size_t PartSize = 64 * 1024;

  void AtLineEnd() {
    if (Part != nullptr && Out.size() >= PartSize) {
      (*Part)(Out);
      Out.clear();
    }
  }
};

void WriteObject(TTextOut& text, const TComponent& component, int depth) {
  std::string& out = text.Out;
  if (component.Name().IsEmpty()) {
    throw EWriteError("Cannot write a " + std::string(component.ClassName()) + " without a name");
  }
  Indent(out, depth);
  out += "object ";
  out += component.Name().View();
  out += ": ";
  out += component.ClassName();
  out += '\n';
  WriteProperties(out, component, {}, depth + 1);
  // Components without a name are parts of their owner (a label's timer), made by it.
  for (const TComponent* child : component.Components()) {
    if (!child->Name().IsEmpty()) {
      WriteObject(text, *child, depth + 1);
      text.AtLineEnd();
    }
  }
  Indent(out, depth);
  out += "end\n";
}

}  // namespace

std::string PropertyValueText(const TypInfo::TPropInfo& prop, const TypInfo::TPropValue& value) {
  if (prop.PropType->Kind == TypInfo::TTypeKind::Class) {
    throw EWriteError(std::string(prop.Name) + " is given by its own properties, as in " +
                      std::string(prop.Name) + ".Name");
  }
  return Platform::WithPlatformOutOfMemory([&] {
    std::string out;
    AppendValue(out, prop, value);
    return out;
  });
}

std::string WriteComponentText(const TComponent& root) {
  return Platform::WithPlatformOutOfMemory([&] {
    std::string out;
    TTextOut text{out};
    WriteObject(text, root, 0);
    return out;
  });
}

void WriteComponentText(const TComponent& root, const std::function<void(std::string_view)>& part) {
  Platform::WithPlatformOutOfMemory([&] {
    std::string out;
    out.reserve(TTextOut::PartSize + TTextOut::PartSize / 4);
    TTextOut text{out, &part};
    WriteObject(text, root, 0);
    if (!out.empty())
      part(out);
  });
}

}  // namespace Streaming
