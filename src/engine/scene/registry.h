#pragma once

#include <any>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/component_type.h"
#include "engine/core/handle.h"
#include "engine/core/message_text.h"
#include "engine/core/scene_object.h"

namespace engine {

using Json = nlohmann::json;

// A field value that does not fit its field. The loader adds the file, object and field.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a field reader needs from the loader: references resolved against the scene being built.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // "@path" or "@#template/path"; throws FieldError when it names nothing.
  virtual SceneObject& ResolveObject(std::string_view reference) = 0;
  // "@path:Type" or "@path" (the first component that `accepts`); throws FieldError.
  virtual Component& ResolveComponent(std::string_view reference,
                                      const std::function<bool(const Component&)>& accepts,
                                      std::string_view expectedType) = 0;
};

// Path of an object for references and dumps: "@a/b", "@#template/b".
std::string ReferenceTo(const SceneObject& object);
std::string ReferenceTo(const Component& component);

// How a field type reads from JSON, writes to JSON and copies into a spawned object. Specialise
// it for a new value type (the game does for its range types).
template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static constexpr const char* kName = "bool";
  static void Read(const Json& j, bool& v, LoadContext&) {
    if (!j.is_boolean())
      throw FieldError("expected true or false");
    v = j.get<bool>();
  }
  static Json Write(const bool& v) { return v; }
};

template <>
struct FieldCodec<int> {
  static constexpr const char* kName = "int";
  static void Read(const Json& j, int& v, LoadContext&) {
    if (j.is_number_unsigned()) {
      if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        throw FieldError("integer out of range");
      v = static_cast<int>(j.get<uint64_t>());
    } else if (j.is_number_integer()) {
      int64_t x = j.get<int64_t>();
      if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
        throw FieldError("integer out of range");
      v = static_cast<int>(x);
    } else if (j.is_number_float() &&
               std::fabs(j.get<double>()) > std::numeric_limits<int>::max()) {
      // Past 64 bits the parser hands over a double; it is still an integer that does not fit.
      throw FieldError("integer out of range");
    } else {
      throw FieldError("expected an integer");
    }
  }
  static Json Write(const int& v) { return v; }
};

template <>
struct FieldCodec<float> {
  static constexpr const char* kName = "float";
  static float ReadNumber(const Json& j) {
    if (!j.is_number())
      throw FieldError("expected a number");
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
      throw FieldError("number out of range");
    return static_cast<float>(d);
  }
  static void Read(const Json& j, float& v, LoadContext&) { v = ReadNumber(j); }
  static Json Write(const float& v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};

template <>
struct FieldCodec<std::string> {
  static constexpr const char* kName = "string";
  static void Read(const Json& j, std::string& v, LoadContext&) {
    if (!j.is_string())
      throw FieldError("expected a string");
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v) { return v; }
};

template <int N>
struct FloatArrayCodec {
  static void ReadInto(const Json& j, float* out) {
    if (!j.is_array() || j.size() != static_cast<std::size_t>(N))
      throw FieldError("expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i)
      out[i] = FieldCodec<float>::ReadNumber(j[i]);
  }
  static Json WriteFrom(const float* in) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i)
      a.push_back(FieldCodec<float>::Write(in[i]));
    return a;
  }
};

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static constexpr const char* kName = N == 2 ? "vec2" : (N == 3 ? "vec3" : "vec4");
  static void Read(const Json& j, V& v, LoadContext&) { FloatArrayCodec<N>::ReadInto(j, &v[0]); }
  static Json Write(const V& v) { return FloatArrayCodec<N>::WriteFrom(&v[0]); }
};

template <>
struct FieldCodec<glm::ivec2> {
  static constexpr const char* kName = "ivec2";
  static void Read(const Json& j, glm::ivec2& v, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 2)
      throw FieldError("expected an array of 2 integers");
    FieldCodec<int>::Read(j[0], v.x, ctx);
    FieldCodec<int>::Read(j[1], v.y, ctx);
  }
  static Json Write(const glm::ivec2& v) { return Json::array({v.x, v.y}); }
};

// Rotations are written as Euler angles in degrees (z, then x, then y).
template <>
struct FieldCodec<glm::quat> {
  static constexpr const char* kName = "euler";
  static void Read(const Json& j, glm::quat& q, LoadContext&);
  static Json Write(const glm::quat& q);
};

template <>
struct FieldCodec<Handle<SceneObject>> {
  static constexpr const char* kName = "object";
  static void Read(const Json& j, Handle<SceneObject>& h, LoadContext& ctx) {
    if (j.is_null()) {
      h.Reset();
      return;
    }
    if (!j.is_string())
      throw FieldError("expected a reference \"@path\" or null");
    h = &ctx.ResolveObject(j.get<std::string>());
  }
  static Json Write(const Handle<SceneObject>& h) {
    return h ? Json(ReferenceTo(*h.Get())) : Json(nullptr);
  }
  static void Copy(const Handle<SceneObject>& src, Handle<SceneObject>& dst, const RemapFn& r) {
    dst = src ? static_cast<SceneObject*>(r(src.Get())) : nullptr;
  }
  static bool IsEmpty(const Handle<SceneObject>& h) { return !h; }
};

template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr const char* kName = "component";
  static void Read(const Json& j, Handle<T>& h, LoadContext& ctx) {
    if (j.is_null()) {
      h.Reset();
      return;
    }
    if (!j.is_string())
      throw FieldError("expected a reference \"@path:Type\" or null");
    Component& c = ctx.ResolveComponent(
        j.get<std::string>(),
        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }, ExpectedName());
    h = dynamic_cast<T*>(&c);
  }
  static Json Write(const Handle<T>& h) { return h ? Json(ReferenceTo(*h.Get())) : Json(nullptr); }
  static void Copy(const Handle<T>& src, Handle<T>& dst, const RemapFn& r) {
    dst = src ? dynamic_cast<T*>(static_cast<Component*>(r(src.Get()))) : nullptr;
  }
  static bool IsEmpty(const Handle<T>& h) { return !h; }
  static std::string_view ExpectedName();
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr const char* kName = "list";
  static void Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array())
      throw FieldError("expected an array");
    std::vector<T> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<T>::Read(j[i], out[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    v = std::move(out);
  }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const T& x : v)
      a.push_back(FieldCodec<T>::Write(x));
    return a;
  }
  static void Copy(const std::vector<T>& src, std::vector<T>& dst, const RemapFn& r) {
    dst.resize(src.size());
    for (std::size_t i = 0; i < src.size(); ++i)
      CopyField(src[i], dst[i], r);
  }
  template <class U>
  static void CopyField(const U& s, U& d, const RemapFn& r);
};

template <class T>
struct FieldCodec<std::optional<T>> {
  static constexpr const char* kName = "optional";
  static void Read(const Json& j, std::optional<T>& v, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    T x{};
    FieldCodec<T>::Read(j, x, ctx);
    v = std::move(x);
  }
  static Json Write(const std::optional<T>& v) {
    return v ? FieldCodec<T>::Write(*v) : Json(nullptr);
  }
};

// Copies a field into a spawned object, remapping references where the codec knows how.
template <class T>
void CopyFieldValue(const T& src, T& dst, const RemapFn& remap) {
  if constexpr (requires { FieldCodec<T>::Copy(src, dst, remap); }) {
    FieldCodec<T>::Copy(src, dst, remap);
  } else {
    dst = src;
  }
}

template <class T>
template <class U>
void FieldCodec<std::vector<T>>::CopyField(const U& s, U& d, const RemapFn& r) {
  CopyFieldValue(s, d, r);
}

struct FieldInfo {
  std::string name;
  std::string typeName;
  bool required = false;
  std::vector<std::string> enumNames;                       // enum members, by value
  std::vector<std::pair<std::string, uint32_t>> flagNames;  // bit-set members
  std::vector<std::any> attributes;                         // editor markers and the like
  std::function<void(Component&, const Json&, LoadContext&)> read;
  std::function<Json(const Component&)> write;
  std::function<void(const Component&, Component&, const RemapFn&)> copy;
  std::function<bool(const Component&)> isEmpty;  // set for reference fields
};

// Sizes, scales, masses, forces and speeds beyond this belong to no scene of ours (a duel is a
// few metres wide, a screen a few thousand pixels); physics fed them produces NaN or crashes.
inline constexpr double kPhysicalLimit = 1e4;

// Throws FieldError when a number in `value` (a number, or an array of them) lies outside
// [lo, hi]: physics fed meaningless sizes, masses or speeds produces NaN or crashes in Bullet.
void CheckRange(const Json& value, double lo, double hi);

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
    f.write = [member](const Component& c) {
      return FieldCodec<V>::Write(static_cast<const T&>(c).*member);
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
      if (j.is_string()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
          if (names[i] == j.get<std::string>()) {
            static_cast<T&>(c).*member = static_cast<E>(i);
            return;
          }
        }
        throw FieldError("unknown member " + QuoteForMessage(j.get<std::string>()) +
                         Members(names));
      }
      if (j.is_number_integer() && j.get<int64_t>() >= 0 &&
          j.get<int64_t>() < static_cast<int64_t>(names.size())) {
        static_cast<T&>(c).*member = static_cast<E>(j.get<int64_t>());
        return;
      }
      throw FieldError("expected a member name" + Members(names));
    };
    f.write = [member, names](const Component& c) {
      auto v = static_cast<std::size_t>(static_cast<const T&>(c).*member);
      return v < names.size() ? Json(names[v]) : Json(static_cast<int64_t>(v));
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
      uint32_t all = 0;
      for (const auto& b : bits)
        all |= b.second;
      uint32_t value = 0;
      if (j.is_number_integer()) {
        int64_t x = j.get<int64_t>();
        if (x < 0 || (static_cast<uint64_t>(x) & ~static_cast<uint64_t>(all)) != 0)
          throw FieldError("bits outside the set");
        value = static_cast<uint32_t>(x);
      } else if (j.is_array()) {
        for (const Json& e : j) {
          bool found = false;
          if (e.is_string()) {
            for (const auto& b : bits) {
              if (b.first == e.get<std::string>()) {
                value |= b.second;
                found = true;
              }
            }
          }
          if (!found)
            throw FieldError("unknown flag " + (e.is_string()
                                                    ? QuoteForMessage(e.get<std::string>())
                                                    : EscapeForMessage(e.dump())));
        }
      } else {
        throw FieldError("expected an integer or a list of flag names");
      }
      static_cast<T&>(c).*member = static_cast<E>(value);
    };
    f.write = [member](const Component& c) {
      return Json(static_cast<uint32_t>(static_cast<const T&>(c).*member));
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
    f.write = [getter](const Component& c) {
      return FieldCodec<std::decay_t<V>>::Write((static_cast<const T&>(c).*getter)());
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
    FieldInfo& f = info_.fields_.back();
    f.read = [read = std::move(f.read), write = f.write, lo, hi](Component& c, const Json& j,
                                                                 LoadContext& ctx) {
      read(c, j, ctx);
      CheckRange(write(c), lo, hi);
    };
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
  static std::string Members(const std::vector<std::string>& names) {
    std::string s = " (members:";
    for (const auto& n : names)
      s += " " + n;
    return s + ")";
  }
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

template <class T>
std::string_view
FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>>::ExpectedName() {
  const TypeInfo* info = Registry::Global().Find<T>();
  return info ? std::string_view(info->name()) : std::string_view("component");
}

// The registry entry of a component's class; null for a class the registry does not know.
inline const TypeInfo* TypeInfoOf(const Component& component) {
  return dynamic_cast<const TypeInfo*>(component.type());
}

}  // namespace engine
