#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/NameTable.hpp"
#include "core/OutOfMemory.hpp"
#include "streaming/FormLexer.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

namespace Streaming {

namespace {

using Classes::IsValidIdent;
using Classes::TComponent;
using SysUtils::DidYouMean;
using SysUtils::SameText;
using TKind = TFormToken::TKind;

// Deeper nesting than any form needs is refused, so hostile files cannot exhaust the stack.
constexpr int MaxNesting = 64;

using SysUtils::Quoted;

const TypInfo::TPropInfo* ComponentName() {
  return TypInfo::GetPropInfo(TComponent::ClassInfo, "Name");
}

bool IsKeyword(const TFormToken& token, std::string_view keyword) {
  return token.Kind == TKind::Identifier && SameText(token.Text, keyword);
}

// Reads form file text: creates each component by its registered class, applies each property
// through its write side in file order, and calls Loaded on every component once all are read.
class TFormReader {
 public:
  TFormReader(std::string_view text, std::string_view fileName) : FLexer(text, fileName) {}

  TComponent* ReadRoot(TComponent* owner) {
    FLexer.SkipLineEnds();
    TComponent* root = nullptr;
    FRootOwns = FLexer.ObjectLines();
    try {
      root = ReadObject(owner, nullptr, 0);
      FLexer.SkipLineEnds();
      const TFormToken& rest = FLexer.Peek();
      if (rest.Kind != TKind::EndOfFile) {
        FLexer.Fail(rest,
                    "expected the end of the file after the last 'end', found " + Describe(rest));
      }
      for (const TCreated& created : FCreated) {
        Attempt(
            created.Line, created.Column,
            [&] { return "cannot finish loading " + std::string(created.Component->Name()); },
            [&] { created.Component->Loaded(); });
      }
    } catch (...) {
      // The root owns every other component read; freeing it frees the whole half-read form.
      if (!FCreated.empty())
        delete FCreated.front().Component;
      throw;
    }
    return root;
  }

  // One object after another to the end of the text, at least one, each as ReadRoot reads its
  // one: a clipboard carries several components so. On a failure none of them stays.
  std::vector<TComponent*> ReadRoots(TComponent* owner) {
    FSeveralRoots = true;
    std::vector<TComponent*> roots;
    try {
      FLexer.SkipLineEnds();
      do {
        const std::size_t first = FCreated.size();
        try {
          roots.push_back(ReadObject(owner, nullptr, 0));
        } catch (...) {
          // The one half read owns what was read of it.
          if (FCreated.size() > first)
            roots.push_back(FCreated[first].Component);
          throw;
        }
        FLexer.SkipLineEnds();
      } while (FLexer.Peek().Kind != TKind::EndOfFile);
      for (const TCreated& created : FCreated) {
        Attempt(
            created.Line, created.Column,
            [&] { return "cannot finish loading " + std::string(created.Component->Name()); },
            [&] { created.Component->Loaded(); });
      }
    } catch (...) {
      for (auto it = roots.rbegin(); it != roots.rend(); ++it) delete *it;
      throw;
    }
    return roots;
  }

  // One `Property = value` line onto `instance`, and nothing after it.
  void ReadSingleProperty(System::TObject& instance) {
    FLexer.SkipLineEnds();
    const TFormToken name = FLexer.Next();
    if (name.Kind != TKind::Identifier) {
      FLexer.Fail(name, "expected a property name, found " + Describe(name));
    }
    ReadProperty(instance, name);
    FLexer.SkipLineEnds();
    const TFormToken& rest = FLexer.Peek();
    if (rest.Kind != TKind::EndOfFile) {
      FLexer.Fail(rest, "expected one property assignment, found " + Describe(rest));
    }
  }

 private:
  struct TCreated {
    TComponent* Component;
    int Line;
    int Column;
  };

  TFormToken Expect(TKind kind, std::string_view what, std::string_view context) {
    TFormToken token = FLexer.Next();
    if (token.Kind != kind) {
      FLexer.Fail(token, "expected " + std::string(what) + std::string(context) + ", found " +
                             Describe(token));
    }
    return token;
  }

  void ExpectSymbol(char symbol, std::string_view context) {
    TFormToken token = FLexer.Next();
    if (token.Kind != TKind::Symbol || token.Symbol != symbol) {
      FLexer.Fail(token, std::string("expected '") + symbol + "'" + std::string(context) +
                             ", found " + Describe(token));
    }
  }

  void ExpectLineEnd(std::string_view context) {
    const TFormToken& token = FLexer.Peek();
    if (token.Kind == TKind::EndOfFile)
      return;
    if (token.Kind != TKind::EndOfLine) {
      FLexer.Fail(token, "expected the end of the line " + std::string(context) + ", found " +
                             Describe(token));
    }
    FLexer.Next();
  }

  // `object Name: TClass`, then properties and nested objects, then `end`. `parent` is where the
  // component stands, the component whose block holds this one.
  TComponent* ReadObject(TComponent* owner, TComponent* parent, int depth) {
    const TFormToken keyword = FLexer.Next();
    if (!IsKeyword(keyword, "object")) {
      FLexer.Fail(keyword, "expected 'object', found " + Describe(keyword));
    }
    if (depth >= MaxNesting) {
      FLexer.Fail(keyword, "expected at most " + std::to_string(MaxNesting) + " nested objects");
    }
    const TFormToken name = Expect(TKind::Identifier, "a component name", " after 'object'");
    if (!IsValidIdent(name.Text)) {
      FLexer.Fail(name, "expected a component name without dots, found " + Quoted(name.Text));
    }
    // The owner's index is asked for the name only once the component is made; in a form of
    // many, that index is larger than the processor's cache.
    if (owner != nullptr)
      owner->ExpectComponentNamed(name.Text);
    ExpectSymbol(':', " after the component name");
    const TFormToken className = Expect(TKind::Identifier, "a class name", " after ':'");
    ExpectLineEnd("after the class name");

    const TypInfo::TClassInfo* info = Classes::GetClass(className.Text);
    if (info == nullptr) {
      std::vector<std::string_view> known;
      for (const TypInfo::TClassInfo* c : Classes::RegisteredClasses())
        known.push_back(c->ClassName);
      FLexer.Fail(className, "expected a registered class, found unknown class " +
                                 Quoted(className.Text) + DidYouMean(className.Text, known));
    }
    if (info->Create == nullptr) {
      FLexer.Fail(className, "expected a component class, found " + Quoted(className.Text));
    }

    TComponent* component = Create(*info, owner, keyword);
    if (depth == 0 && FRootOwns > 1)
      component->ReserveComponents(FRootOwns - 1);  // every object line but the root's own
    Attempt(
        name.Line, name.Column, [&] { return "cannot name the component " + Quoted(name.Text); },
        [&] {
          component->SetName(System::AnsiString(name.Text));
          // A name read is unique in the whole file. SetName has asked its owner and theirs, so
          // only names read elsewhere are left: the root's and those inside other components,
          // which the reader keeps. Those one root owns are in that root's own index already; a
          // form of many labels keeps no second table of their names. Of several roots (a
          // clipboard's text) each root's index knows only its own, so the reader keeps all.
          const auto nameAt = [this](std::size_t at) { return FNamesRead[at]; };
          if (FNames.Find(name.Text, nameAt)) {
            throw Classes::EComponentError("A component named " + name.Text + " already exists");
          }
          if (depth != 1 || FSeveralRoots) {
            if (FNamesRead.size() == FNamesRead.capacity())
              FNamesRead.reserve(2 * FNamesRead.size() + 8);
            FNames.ReserveOne();
            FNames.Add(name.Text, FNamesRead.size());
            FNamesRead.push_back(FLexer.TextOf(name));
          }
        });
    if (parent != nullptr) {
      Attempt(
          name.Line, name.Column, [&] { return "cannot place " + Quoted(name.Text); },
          [&] { component->SetParentComponent(parent); });
    }
    TComponent* childParent = component->GetChildParent();

    for (;;) {
      FLexer.SkipLineEnds();
      const TFormToken& next = FLexer.Peek();
      if (next.Kind == TKind::EndOfFile) {
        FLexer.Fail(next, "expected 'end' for " + Quoted(name.Text) + " (line " +
                              std::to_string(keyword.Line) + "), found the end of the file");
      }
      if (next.Kind != TKind::Identifier) {
        FLexer.Fail(next, "expected a property name, 'object' or 'end', found " + Describe(next));
      }
      if (IsKeyword(next, "end")) {
        FLexer.Next();
        ExpectLineEnd("after 'end'");
        return component;
      }
      if (IsKeyword(next, "object")) {
        ReadObject(component, childParent, depth + 1);
        continue;
      }
      const TFormToken property = FLexer.Next();
      ReadProperty(*component, property);
    }
  }

  TComponent* Create(const TypInfo::TClassInfo& info, TComponent* owner, const TFormToken& at) {
    TComponent* component = nullptr;
    // Room first, so that a component made is always recorded.
    if (FCreated.size() == FCreated.capacity())
      FCreated.reserve(2 * FCreated.size() + 8);
    Attempt(
        at.Line, at.Column, [&] { return "cannot create a " + std::string(info.ClassName); },
        [&] { component = info.Create(owner); });
    FCreated.push_back({component, at.Line, at.Column});
    component->SetLoading(true);
    return component;
  }

  // `Name = value`, where Name may lead through class-typed properties (`Font.Style`).
  void ReadProperty(System::TObject& instance, const TFormToken& name) {
    TypInfo::TPropertyPlace place;
    try {
      place = TypInfo::ResolvePropertyPath(instance, name.Text);
    } catch (const TypInfo::EPropertyPath& error) {
      FLexer.Fail(name.Line, name.Column + static_cast<int>(error.Offset()), error.Message());
    }
    System::TObject* target = place.Holder;
    const TypInfo::TPropInfo* prop = place.Prop;
    ExpectSymbol('=', " after the property name");
    const TFormToken& first = FLexer.Peek();
    if (first.Kind == TKind::EndOfLine || first.Kind == TKind::EndOfFile) {
      FLexer.Fail(first, "expected a value after '='");
    }
    const int valueLine = first.Line;
    const int valueColumn = first.Column;
    TypInfo::TPropValue value = ReadValue(*prop);
    ExpectLineEnd("after the value");
    // A component in a form file is known by its name; it cannot lose it. What a name may be
    // otherwise is the component's to say.
    if (prop == ComponentName() && dynamic_cast<TComponent*>(target) != nullptr &&
        std::get<System::AnsiString>(value).IsEmpty()) {
      FLexer.Fail(valueLine, valueColumn, "expected a component name for Name");
    }
    Attempt(
        valueLine, valueColumn, [&] { return "cannot set " + std::string(prop->Name); },
        [&] { prop->Set(*target, value); });
  }

  TypInfo::TPropValue ReadValue(const TypInfo::TPropInfo& prop) {
    const TypInfo::TTypeInfo& type = *prop.PropType;
    const std::string forProp = " for " + std::string(prop.Name);
    const TFormToken token = FLexer.Next();
    switch (type.Kind) {
      case TypInfo::TTypeKind::Integer:
        return ReadInteger(type, token, forProp);
      case TypInfo::TTypeKind::Boolean:
        if (IsKeyword(token, "True"))
          return std::int64_t{1};
        if (IsKeyword(token, "False"))
          return std::int64_t{0};
        FLexer.Fail(token, "expected True or False" + forProp + ", found " + Describe(token));
      case TypInfo::TTypeKind::Enumeration:
        return ReadElement(type, token, forProp);
      case TypInfo::TTypeKind::Set:
        return ReadSet(type, token, forProp);
      case TypInfo::TTypeKind::String:
        return ReadString(prop, token, forProp);
      case TypInfo::TTypeKind::Class:
        break;
    }
    FLexer.Fail(token, "expected " + std::string(prop.Name) +
                           " to be given by its own properties, as in " + std::string(prop.Name) +
                           ".Name = ...");
  }

  TypInfo::TPropValue ReadInteger(const TypInfo::TTypeInfo& type, const TFormToken& token,
                                  const std::string& forProp) {
    if (token.Kind == TKind::Integer) {
      if (token.Integer < type.MinValue || token.Integer > type.MaxValue) {
        FLexer.Fail(token, "expected an integer from " + std::to_string(type.MinValue) + " to " +
                               std::to_string(type.MaxValue) + forProp + ", found " +
                               std::to_string(token.Integer));
      }
      return token.Integer;
    }
    std::vector<std::string_view> idents;
    for (const TypInfo::TIdentMapEntry& ident : type.Idents) {
      if (token.Kind == TKind::Identifier && SameText(ident.Name, token.Text))
        return ident.Value;
      idents.push_back(ident.Name);
    }
    const std::string names =
        type.Idents.empty() ? "" : " or a " + std::string(type.Name) + " name";
    std::string hint;
    if (token.Kind == TKind::Identifier)
      hint = DidYouMean(token.Text, idents);
    if (token.Kind == TKind::Other && token.Text.find_first_of("0123456789") != std::string::npos)
      hint = "; integers are whole numbers in decimal digits, or in hex digits after $ ($FF)";
    FLexer.Fail(token,
                "expected an integer" + names + forProp + ", found " + Describe(token) + hint);
  }

  std::int64_t ElementOrdinal(const TypInfo::TTypeInfo& type, const TFormToken& token,
                              const std::string& what) {
    if (token.Kind == TKind::Identifier) {
      auto found = std::find_if(type.ElementNames.begin(), type.ElementNames.end(),
                                [&](std::string_view name) { return SameText(name, token.Text); });
      if (found != type.ElementNames.end())
        return found - type.ElementNames.begin();
    }
    const std::string hint =
        token.Kind == TKind::Identifier ? DidYouMean(token.Text, type.ElementNames) : "";
    FLexer.Fail(token, "expected " + what + ", found " + Describe(token) + hint);
  }

  TypInfo::TPropValue ReadElement(const TypInfo::TTypeInfo& type, const TFormToken& token,
                                  const std::string& forProp) {
    return ElementOrdinal(type, token, "a " + std::string(type.Name) + " value" + forProp);
  }

  // `[a, b]`: each element's bit.
  TypInfo::TPropValue ReadSet(const TypInfo::TTypeInfo& type, const TFormToken& open,
                              const std::string& forProp) {
    if (open.Kind != TKind::Symbol || open.Symbol != '[') {
      FLexer.Fail(open, "expected '[' to open a set" + forProp + ", found " + Describe(open));
    }
    std::int64_t bits = 0;
    const std::string element = "an element of " + std::string(type.Name) + forProp;
    TFormToken token = FLexer.Next();
    if (token.Kind == TKind::Symbol && token.Symbol == ']')
      return bits;
    for (;;) {
      const std::int64_t ordinal = ElementOrdinal(type, token, element);
      if (ordinal >= 63)
        FLexer.Fail(token, "expected a set of at most 63 elements");
      bits |= std::int64_t{1} << ordinal;
      token = FLexer.Next();
      if (token.Kind == TKind::Symbol && token.Symbol == ']')
        return bits;
      if (token.Kind != TKind::Symbol || token.Symbol != ',') {
        FLexer.Fail(token,
                    "expected ',' or ']' in the set" + forProp + ", found " + Describe(token));
      }
      token = FLexer.Next();
    }
  }

  // A string, continued by `+` and another string, possibly on the next line. Text written
  // without quotes is refused with the same text quoted as it should have been.
  TypInfo::TPropValue ReadString(const TypInfo::TPropInfo& prop, const TFormToken& token,
                                 const std::string& forProp) {
    // A component's name is an identifier, as in its `object` line, quoted or not.
    if (token.Kind == TKind::Identifier && &prop == ComponentName())
      return System::AnsiString(token.Text);
    if (token.Kind != TKind::String) {
      std::string_view meant = FLexer.RestOfLine(token);
      if (meant.size() >= 2 && meant.front() == '"' && meant.back() == '"')
        meant = meant.substr(1, meant.size() - 2);
      FLexer.Fail(token, "expected a quoted string" + forProp + ", found " + Describe(token) +
                             "; strings need quotes: " +
                             SysUtils::Excerpt(PropertyValueText(prop, System::AnsiString(meant))));
    }
    std::string text = token.Text;
    for (;;) {
      const TFormToken& next = FLexer.Peek();
      if (next.Kind != TKind::Symbol || next.Symbol != '+')
        break;
      FLexer.Next();
      FLexer.SkipLineEnds();
      const TFormToken more = FLexer.Next();
      if (more.Kind != TKind::String) {
        FLexer.Fail(more, "expected a string after '+', found " + Describe(more));
      }
      text += more.Text;
    }
    return System::AnsiString(text);
  }

  // Runs one step of the platform's; its failure becomes a read error at the place in the file
  // that asked for it, saying what was being done (`doing` is asked only then). Running out of
  // memory is no fault of the file and passes as it is.
  template <class Doing, class Step>
  void Attempt(int line, int column, Doing doing, Step step) {
    try {
      step();
    } catch (const System::EOutOfMemory&) {
      throw;
    } catch (const System::Exception& error) {
      FLexer.Fail(line, column, doing() + ": " + error.what());
    }
  }

  TFormLexer FLexer;
  System::TList<TCreated> FCreated;
  // The names read so far but those of the components the one root owns: views of the text
  // being read, which outlives the reader, and their index.
  System::TList<std::string_view> FNamesRead;
  Platform::TNameTable FNames;
  bool FSeveralRoots = false;
  std::size_t FRootOwns = 0;  // a single root's: the object lines of the text, its own with them
};

}  // namespace

Classes::TComponent* ReadComponentText(std::string_view text, std::string_view fileName,
                                       Classes::TComponent* owner) {
  return Platform::WithPlatformOutOfMemory([&] {
    TFormReader reader(text, fileName);
    return reader.ReadRoot(owner);
  });
}

std::vector<Classes::TComponent*> ReadComponentsText(std::string_view text,
                                                     std::string_view fileName,
                                                     Classes::TComponent* owner) {
  if (text.size() > MaxFormFileSize) {
    throw Classes::EReadError(fileName, 0, 0,
                              std::to_string(text.size()) + " bytes, more than the " +
                                  std::to_string(MaxFormFileSize >> 20) +
                                  " MiB a form file may hold");
  }
  return Platform::WithPlatformOutOfMemory([&] {
    TFormReader reader(text, fileName);
    return reader.ReadRoots(owner);
  });
}

void ReadPropertyText(System::TObject& instance, std::string_view text,
                      std::string_view sourceName) {
  Platform::WithPlatformOutOfMemory([&] {
    TFormReader reader(text, sourceName);
    reader.ReadSingleProperty(instance);
  });
}

}  // namespace Streaming
