#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_type.h"
#include "engine/scene/field_codec.h"

namespace engine {

struct FieldInfo {
  std::string name;
  std::string typeName;
  bool required = false;
  std::vector<std::string> enumNames;                       // enum members, by value
  std::vector<std::pair<std::string, uint32_t>> flagNames;  // bit-set members
  std::vector<std::any> attributes;                         // editor markers and the like
  std::function<void(Component&, const Json&, LoadContext&)> read;
  std::function<void(const Component&, Json&)> write;
  std::function<void(const Component&, Component&, const RemapFn&)> copy;
  std::function<bool(const Component&)> isEmpty;  // set for reference fields
};

// Sizes, scales, masses, forces and speeds beyond this belong to no scene of ours (a duel is a
// few metres wide, a screen a few thousand pixels); physics fed them produces NaN or crashes.
inline constexpr double kPhysicalLimit = 1e4;

// Makes `field` refuse, as a FieldError, a value read whose numbers lie outside [lo, hi].
void LimitToRange(FieldInfo& field, double lo, double hi);

struct MethodInfo {
  std::string name;
  int arity = 0;        // 0 or 1
  std::string argType;  // for arity 1
  // Returns false when the argument does not fit (the call is then skipped).
  std::function<bool(Component&, const std::any*)> invoke;
};

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class TypeInfo : public ComponentType {
 public:
  TypeInfo() = default;
  // The call list points into methods_.
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  const std::string& name() const override { return name_; }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : &it->second;
  }
  const std::unordered_map<std::string, MethodInfo, StringHash, std::equal_to<>>& methods() const {
    return methods_;
  }
  std::unique_ptr<Component> Create() const override { return factory_(); }
  uint8_t hooks() const override { return hooks_; }
  void CopyFields(const Component& from, Component& to, const RemapFn& remap) const override;
  CallResult Call(Component& target, std::string_view method,
                  const std::any* argument) const override;
  bool IsInstance(const Component& c) const { return isInstance_(c); }
  // A new component of this type with every registered field copied from `source`.
  std::unique_ptr<Component> Clone(const Component& source, const RemapFn& remap) const;

  // A rule between fields, checked once the scene's fields and overrides are all in.
  struct Check {
    std::string field;  // the field named in the error
    // The reason the component is refused, or "" when it is fine.
    std::function<std::string(const Component&)> problem;
  };
  const std::vector<Check>& checks() const { return checks_; }

 private:
  template <class T>
  friend class TypeBuilder;
  friend class Registry;
  std::string name_;
  std::function<std::unique_ptr<Component>()> factory_;
  uint8_t hooks_ = 0xff;
  std::function<bool(const Component&)> isInstance_;
  std::vector<FieldInfo> fields_;
  std::unordered_map<std::string, MethodInfo, StringHash, std::equal_to<>> methods_;
  // Messages go out by name every frame, and a type has a handful of methods: a flat list
  // compared front to back is quicker than hashing the name.
  struct CallEntry {
    std::string_view name;  // the key in methods_, whose nodes stay put
    const MethodInfo* method;
  };
  std::vector<CallEntry> calls_;
  // Adds a method to both tables, or with `replace` puts it in place of one of the same name
  // (whose call entry already points at it).
  void PutMethod(std::string name, MethodInfo method, bool replace);
  std::vector<Check> checks_;
};

template <class T>
class TypeBuilder;

// Every component type the scene file can name: its fields and callable methods.
class Registry {
 public:
  static Registry& Global();

  template <class T>
  TypeBuilder<T> Add(std::string name);
  // The table of a base class that derived types take over with Inherit. The scene file cannot
  // name it and nothing is made of it, so the class may be abstract.
  template <class T>
  TypeBuilder<T> AddBase(std::string name);
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(const std::type_info& type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(typeid(T));
  }
  std::vector<const TypeInfo*> All() const;
  // The table a derived type inherits: a base's or a registered type's.
  const TypeInfo* FindBase(const std::type_info& type) const;

 private:
  TypeInfo& Insert(std::string name, std::type_index type);
  TypeInfo& InsertBase(std::string name, std::type_index type);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::vector<std::unique_ptr<TypeInfo>> bases_;
  std::unordered_map<std::type_index, TypeInfo*> baseByType_;
  std::unordered_map<std::string, TypeInfo*, StringHash, std::equal_to<>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(Registry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

  // Takes over the fields, methods and checks of an already registered base type.
  template <class Base>
  TypeBuilder& Inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    const TypeInfo* base = registry_.FindBase(typeid(Base));
    if (!base)
      throw std::logic_error("base type registered after " + info_.name_);
    for (const FieldInfo& f : base->fields())
      info_.fields_.push_back(f);
    for (const auto& [name, m] : base->methods())
      info_.PutMethod(name, m, /*replace=*/false);
    for (const TypeInfo::Check& c : base->checks())
      info_.checks_.push_back(c);
    return *this;
  }

  template <class V>
  TypeBuilder& Field(std::string name, V T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldCodec<V>::kName;
    f.read = [member](Component& c, const Json& j, LoadContext& ctx) {
      FieldCodec<V>::Read(j, static_cast<T&>(c).*member, ctx);
    };
    f.write = [member](const Component& c, Json& out) {
      FieldCodec<V>::Write(static_cast<const T&>(c).*member, out);
    };
    f.copy = [member](const Component& s, Component& d, const RemapFn& r) {
      CopyFieldValue(static_cast<const T&>(s).*member, static_cast<T&>(d).*member, r);
    };
    if constexpr (requires(const V& v) { FieldCodec<V>::IsEmpty(v); }) {
      f.isEmpty = [member](const Component& c) {
        return FieldCodec<V>::IsEmpty(static_cast<const T&>(c).*member);
      };
    }
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  // An enum field written by member name; names[i] is the member with value i.
  template <class E>
  TypeBuilder& Enum(std::string name, E T::*member, std::vector<std::string> names) {
    static_assert(std::is_enum_v<E>);
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = "enum";
    f.enumNames = names;
    f.read = [member, names](Component& c, const Json& j, LoadContext&) {
      static_cast<T&>(c).*member = static_cast<E>(codec_detail::ReadEnumMember(j, names));
    };
    f.write = [member, names](const Component& c, Json& out) {
      codec_detail::WriteEnumMember(static_cast<std::size_t>(static_cast<const T&>(c).*member),
                                    names, out);
    };
    f.copy = [member](const Component& s, Component& d, const RemapFn&) {
      static_cast<T&>(d).*member = static_cast<const T&>(s).*member;
    };
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  // A bit-set field: an integer, or a list of member names.
  template <class E>
  TypeBuilder& Flags(std::string name, E T::*member,
                     std::vector<std::pair<std::string, uint32_t>> bits) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = "flags";
    f.flagNames = bits;
    f.read = [member, bits](Component& c, const Json& j, LoadContext&) {
      static_cast<T&>(c).*member = static_cast<E>(codec_detail::ReadFlagBits(j, bits));
    };
    f.write = [member](const Component& c, Json& out) {
      codec_detail::WriteFlagBits(static_cast<uint32_t>(static_cast<const T&>(c).*member), out);
    };
    f.copy = [member](const Component& s, Component& d, const RemapFn&) {
      static_cast<T&>(d).*member = static_cast<const T&>(s).*member;
    };
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  // A value reached through a getter and a setter rather than a member.
  template <class V>
  TypeBuilder& Property(std::string name, V (T::*getter)() const, void (T::*setter)(V)) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldCodec<std::decay_t<V>>::kName;
    f.read = [setter](Component& c, const Json& j, LoadContext& ctx) {
      std::decay_t<V> v{};
      FieldCodec<std::decay_t<V>>::Read(j, v, ctx);
      (static_cast<T&>(c).*setter)(v);
    };
    f.write = [getter](const Component& c, Json& out) {
      FieldCodec<std::decay_t<V>>::Write((static_cast<const T&>(c).*getter)(), out);
    };
    f.copy = [getter, setter](const Component& s, Component& d, const RemapFn&) {
      (static_cast<T&>(d).*setter)((static_cast<const T&>(s).*getter)());
    };
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  // Limits the last field (each number of it, for vectors) to [lo, hi]: a value outside is a load
  // error naming the field, in the file and in --set alike.
  TypeBuilder& Range(double lo, double hi) {
    LimitToRange(info_.fields_.back(), lo, hi);
    return *this;
  }
  // A rule between fields: `problem` returns why a component is refused, or "".
  TypeBuilder& Check(std::string field, std::function<std::string(const T&)> problem) {
    info_.checks_.push_back({std::move(field), [problem = std::move(problem)](const Component& c) {
                               return problem(static_cast<const T&>(c));
                             }});
    return *this;
  }

  // Marks the last field: loading fails when it is left empty.
  TypeBuilder& Required() {
    info_.fields_.back().required = true;
    return *this;
  }
  // Attaches editor metadata to the last field.
  TypeBuilder& Attribute(std::any attribute) {
    info_.fields_.back().attributes.push_back(std::move(attribute));
    return *this;
  }

  TypeBuilder& Method(std::string name, void (T::*method)()) {
    MethodInfo m;
    m.name = name;
    m.invoke = [method](Component& c, const std::any*) {
      (static_cast<T&>(c).*method)();
      return true;
    };
    info_.PutMethod(std::move(name), std::move(m), /*replace=*/true);
    return *this;
  }

  template <class A>
  TypeBuilder& Method(std::string name, void (T::*method)(A)) {
    using Arg = std::decay_t<A>;
    MethodInfo m;
    m.name = name;
    m.arity = 1;
    m.argType = typeid(Arg).name();
    m.invoke = [method](Component& c, const std::any* arg) {
      if (!arg || !arg->has_value())
        return false;
      if (const Arg* v = std::any_cast<Arg>(arg)) {
        (static_cast<T&>(c).*method)(*v);
        return true;
      }
      // Numbers from the scene file arrive as the widest type; narrow them here.
      if constexpr (std::is_arithmetic_v<Arg>) {
        if (const double* d = std::any_cast<double>(arg)) {
          (static_cast<T&>(c).*method)(static_cast<Arg>(*d));
          return true;
        }
        if (const int* i = std::any_cast<int>(arg)) {
          (static_cast<T&>(c).*method)(static_cast<Arg>(*i));
          return true;
        }
        if (const float* f = std::any_cast<float>(arg)) {
          (static_cast<T&>(c).*method)(static_cast<Arg>(*f));
          return true;
        }
        if (const bool* b = std::any_cast<bool>(arg)) {
          (static_cast<T&>(c).*method)(static_cast<Arg>(*b));
          return true;
        }
      }
      return false;
    };
    info_.PutMethod(std::move(name), std::move(m), /*replace=*/true);
    return *this;
  }

 private:
  Registry& registry_;
  TypeInfo& info_;
};

template <class T>
TypeBuilder<T> Registry::Add(std::string name) {
  TypeInfo& info = Insert(name, std::type_index(typeid(T)));
  info.factory_ = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  info.hooks_ = HooksOf<T>();
  info.isInstance_ = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  return TypeBuilder<T>(*this, info);
}

template <class T>
TypeBuilder<T> Registry::AddBase(std::string name) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo& info = InsertBase(std::move(name), std::type_index(typeid(T)));
  info.isInstance_ = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  return TypeBuilder<T>(*this, info);
}

// The registry entry of a component's class; null for a class the registry does not know.
inline const TypeInfo* TypeInfoOf(const Component& component) {
  return dynamic_cast<const TypeInfo*>(component.type());
}

}  // namespace engine
