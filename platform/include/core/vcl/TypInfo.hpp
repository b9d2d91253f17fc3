#pragma once
#if !defined(VCL30_LAYER_CORE)
#error "vcl/TypInfo.hpp is of the platform's core layer, which this code does not link"
#endif

#include <climits>
#include <concepts>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "vcl/System.hpp"

namespace Classes {
class TComponent;
}

// Class information and published properties: what streaming, the designer and tests read to
// create a class by name and to get and set its properties without knowing the class.
namespace TypInfo {

enum class TTypeKind : std::uint8_t { Integer, Boolean, Enumeration, Set, String, Class };

// An integer value that has a name of its own in form files (clWindowText, crDefault).
struct TIdentMapEntry {
  std::int64_t Value;
  std::string_view Name;
};

struct TTypeInfo {
  std::string_view Name;
  TTypeKind Kind;
  std::span<const std::string_view> ElementNames = {};  // Enumeration and Set: by ordinal
  std::span<const TIdentMapEntry> Idents = {};          // Integer
  const TClassInfo* ClassType = nullptr;                // Class
  // Integer: the values the property's storage can hold; form files outside them are refused.
  std::int64_t MinValue = INT32_MIN;
  std::int64_t MaxValue = INT32_MAX;
};

extern const TTypeInfo IntegerType;
extern const TTypeInfo BooleanType;
extern const TTypeInfo StringType;

// The type information of each type a published property may have, found by the property's C++
// type: TypeInfoOf(std::type_identity<T>{}). A module that brings a type of its own (a colour,
// a set of styles, a class) declares the overload for it beside the type, where lookup finds
// it. A property of a type without one does not compile.
constexpr const TTypeInfo& TypeInfoOf(std::type_identity<bool>) {
  return BooleanType;
}
constexpr const TTypeInfo& TypeInfoOf(std::type_identity<System::AnsiString>) {
  return StringType;
}
// Integers other than Integer itself refuse what they cannot hold.
template <std::integral T>
inline constexpr TTypeInfo IntegerTypeOf{std::is_signed_v<T> ? "Integer" : "Cardinal",
                                         TTypeKind::Integer,
                                         {},
                                         {},
                                         nullptr,
                                         std::numeric_limits<T>::min(),
                                         std::numeric_limits<T>::max()};
template <std::integral T>
requires(!std::same_as<T, bool>) constexpr const TTypeInfo& TypeInfoOf(std::type_identity<T>) {
  if constexpr (std::same_as<T, int>) {
    return IntegerType;
  } else {
    return IntegerTypeOf<T>;
  }
}

// Ordinals (Integer, Boolean, Enumeration, Set bits) travel as integers.
using TPropValue = std::variant<std::int64_t, System::AnsiString, System::TObject*>;

// The value a form file leaves out because construction gives it anyway.
struct TPropDefault {
  enum class TKind : std::uint8_t { None, Ordinal, EmptyText };
  TKind Kind = TKind::None;
  std::int64_t Ordinal = 0;
};
constexpr TPropDefault NoDefault{};
constexpr TPropDefault DefaultEmptyText{TPropDefault::TKind::EmptyText, 0};
constexpr TPropDefault DefaultOrdinal(std::int64_t value) {
  return {TPropDefault::TKind::Ordinal, value};
}

struct TPropInfo {
  std::string_view Name;
  const TTypeInfo* PropType;
  TPropValue (*Get)(const System::TObject& instance);
  void (*Set)(System::TObject& instance, const TPropValue& value);
  bool (*Stored)(const System::TObject& instance);
  TPropDefault Default;
  // When a stored rule writes the property, in words, for the people who list properties;
  // empty for a property without one.
  std::string_view StoredRule = {};
};

using TComponentFactory = Classes::TComponent* (*)(Classes::TComponent* owner);

struct TClassInfo {
  std::string_view ClassName;
  std::string_view UnitName;
  const TClassInfo* Parent;
  TComponentFactory Create;  // the virtual constructor; null for classes that are not components
  std::span<const TPropInfo> Properties = {};  // published by this class itself, in order
};

// Every published property of a class, its ancestors' first.
System::TList<const TPropInfo*> GetPropList(const TClassInfo& info);
// A property by its name, which compares as identifiers do: `showdate` finds ShowDate.
const TPropInfo* GetPropInfo(const TClassInfo& info, std::string_view name);
bool InheritsFrom(const TClassInfo& info, const TClassInfo& ancestor);

// A published property reached from an object by a dotted path (`Font.Color`): the object that
// holds it (the object itself, or its font) and the property.
struct TPropertyPlace {
  System::TObject* Holder = nullptr;
  const TPropInfo* Prop = nullptr;
};

// A dotted path that names no property: the message says which part and why, and Offset is
// where that part starts in the path, so that a reader can point at it.
class EPropertyPath : public System::Exception {
 public:
  EPropertyPath(std::string message, std::size_t offset)
      : Exception(std::move(message)), FOffset(offset) {}
  std::size_t Offset() const noexcept { return FOffset; }

 private:
  std::size_t FOffset;
};

// The property that `path` names on `instance`, as form files, the command line and the
// inspector name them: parts separated by dots, each a property name compared as identifiers
// are, each part before a dot an object-typed property that holds an object. EPropertyPath for
// a part that is no identifier, one that names no property (with the one it was likely meant to
// be), and one before a dot that is not object-typed or holds no object.
TPropertyPlace ResolvePropertyPath(System::TObject& instance, std::string_view path);

// Whether a property's current value is the one a form file leaves out.
bool IsDefaultValue(const System::TObject& instance, const TPropInfo& prop);
// Whether the property is written only when a stored rule of its class says so.
constexpr bool HasStoredRule(const TPropInfo& prop) {
  return !prop.StoredRule.empty();
}

template <class T>
Classes::TComponent* ConstructComponent(Classes::TComponent* owner) {
  return new T(owner);
}

namespace detail {

template <class M>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
  using Class = C;
  using Value = std::remove_cvref_t<T>;
};
template <class C, class T>
struct MemberTraits<T (C::*)() const> {
  using Class = C;
  using Value = std::remove_cvref_t<T>;
};
template <class C, class T>
struct MemberTraits<void (C::*)(T)> {
  using Class = C;
  using Value = std::remove_cvref_t<T>;
};

template <class T>
TPropValue ToValue(const T& value) {
  if constexpr (std::is_same_v<T, System::AnsiString>) {
    return value;
  } else if constexpr (std::is_pointer_v<T>) {
    return static_cast<System::TObject*>(value);
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (requires { value.Bits(); }) {
    return static_cast<std::int64_t>(value.Bits());
  } else {
    return static_cast<std::int64_t>(value);
  }
}

template <class T>
T FromValue(const TPropValue& value) {
  if constexpr (std::is_same_v<T, System::AnsiString>) {
    return std::get<System::AnsiString>(value);
  } else if constexpr (std::is_pointer_v<T>) {
    return dynamic_cast<T>(std::get<System::TObject*>(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    return std::get<std::int64_t>(value) != 0;
  } else if constexpr (requires { T::FromBits(0); }) {
    return T::FromBits(std::get<std::int64_t>(value));
  } else {
    return static_cast<T>(std::get<std::int64_t>(value));
  }
}

template <auto Read>
TPropValue Get(const System::TObject& instance) {
  using Traits = MemberTraits<decltype(Read)>;
  const auto& self = static_cast<const typename Traits::Class&>(instance);
  if constexpr (std::is_member_object_pointer_v<decltype(Read)>) {
    return ToValue(self.*Read);
  } else {
    return ToValue((self.*Read)());
  }
}

template <auto Write>
void Set(System::TObject& instance, const TPropValue& value) {
  using Traits = MemberTraits<decltype(Write)>;
  auto& self = static_cast<typename Traits::Class&>(instance);
  (self.*Write)(FromValue<typename Traits::Value>(value));
}

template <auto IsStored>
bool Stored(const System::TObject& instance) {
  using Traits = MemberTraits<decltype(IsStored)>;
  return (static_cast<const typename Traits::Class&>(instance).*IsStored)();
}

inline bool StoredAlways(const System::TObject&) {
  return true;
}

}  // namespace detail

// A published property whose read side is a field or a const getter and whose write side is a
// setter; stored always unless a stored rule (a const member function) is given, with its
// meaning in words. Its type is the type of what its read side gives, and its write side takes
// that same type.
template <auto Read, auto Write, auto IsStored = nullptr>
constexpr TPropInfo Property(std::string_view name, TPropDefault recordedDefault = NoDefault,
                             std::string_view storedRule = {}) {
  using TValue = typename detail::MemberTraits<decltype(Read)>::Value;
  static_assert(std::is_same_v<TValue, typename detail::MemberTraits<decltype(Write)>::Value>,
                "a property's write side takes the type that its read side gives");
  bool (*stored)(const System::TObject&) = detail::StoredAlways;
  if constexpr (!std::is_null_pointer_v<decltype(IsStored)>) {
    stored = detail::Stored<IsStored>;
    if (storedRule.empty())
      storedRule = "by a rule of its class";
  } else {
    storedRule = {};
  }
  return {name,
          &TypeInfoOf(std::type_identity<TValue>{}),
          detail::Get<Read>,
          detail::Set<Write>,
          stored,
          recordedDefault,
          storedRule};
}

// A published property whose values are fewer than its C++ type holds (a size, which is never
// negative): the same property, typed by `range`, so that a form file, the command line and the
// inspector, which all read values by the property's type, refuse the same values.
constexpr TPropInfo InRange(TPropInfo prop, const TTypeInfo& range) {
  prop.PropType = &range;
  return prop;
}

// What every class of the class model declares, as the first line of its body: its class
// information, defined beside the class's code, and the virtual that returns it.
#define VCL_CLASS_INFO                                    \
 public:                                                  \
  static const TypInfo::TClassInfo ClassInfo;             \
  const TypInfo::TClassInfo& ClassType() const override { \
    return ClassInfo;                                     \
  }

}  // namespace TypInfo
