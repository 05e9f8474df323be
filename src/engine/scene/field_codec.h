#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/component_type.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {

// The JSON library is compiled only where values are parsed or built (the codecs' own sources,
// the loader, traces); everything here takes values by reference, so a component's file compiles
// against the declarations alone.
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

// Throws FieldError when a number in `value` (a number, or an array of them) lies outside
// [lo, hi]: physics fed meaningless sizes, masses or speeds produces NaN or crashes in Bullet.
void CheckRange(const Json& value, double lo, double hi);

// How a field type reads from JSON, writes to JSON and copies into a spawned object. Specialise
// it for a new value type (the game does for its range types): Read throws FieldError for a value
// that does not fit, Write sets `out`.
template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static constexpr const char* kName = "bool";
  static void Read(const Json& j, bool& v, LoadContext&);
  static void Write(const bool& v, Json& out);
};

template <>
struct FieldCodec<int> {
  static constexpr const char* kName = "int";
  static void Read(const Json& j, int& v, LoadContext&);
  static void Write(const int& v, Json& out);
};

template <>
struct FieldCodec<float> {
  static constexpr const char* kName = "float";
  static float ReadNumber(const Json& j);
  static void Read(const Json& j, float& v, LoadContext&) { v = ReadNumber(j); }
  static void Write(const float& v, Json& out);
};

template <>
struct FieldCodec<std::string> {
  static constexpr const char* kName = "string";
  static void Read(const Json& j, std::string& v, LoadContext&);
  static void Write(const std::string& v, Json& out);
};

// The JSON work of the template codecs below, done out of line so that no template needs the
// library's definitions.
namespace codec_detail {
void ReadFloats(const Json& j, float* out, int count);
void WriteFloats(const float* in, int count, Json& out);
bool IsNull(const Json& j);
void WriteNull(Json& out);
// Null, or the component "@path:Type" names; `type` gives the name an error expects.
Component* ReadComponentReference(const Json& j, LoadContext& ctx,
                                  const std::function<bool(const Component&)>& accepts,
                                  const std::type_info& type);
void WriteReference(const Component* component, Json& out);
// An array: `resize` is given its length, then `readElement` each element; an error names the
// element's index.
void ReadList(const Json& j, const std::function<void(std::size_t)>& resize,
              const std::function<void(std::size_t, const Json&)>& readElement);
void WriteList(std::size_t count, const std::function<void(std::size_t, Json&)>& writeElement,
               Json& out);
// An enum by member name (or index); names[i] is the member with value i.
std::size_t ReadEnumMember(const Json& j, const std::vector<std::string>& names);
void WriteEnumMember(std::size_t value, const std::vector<std::string>& names, Json& out);
// A bit set: an integer, or a list of member names.
uint32_t ReadFlagBits(const Json& j, const std::vector<std::pair<std::string, uint32_t>>& bits);
void WriteFlagBits(uint32_t value, Json& out);
}  // namespace codec_detail

template <int N>
struct FloatArrayCodec {
  static void ReadInto(const Json& j, float* out) { codec_detail::ReadFloats(j, out, N); }
  static void WriteFrom(const float* in, Json& out) { codec_detail::WriteFloats(in, N, out); }
};

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static constexpr const char* kName = N == 2 ? "vec2" : (N == 3 ? "vec3" : "vec4");
  static void Read(const Json& j, V& v, LoadContext&) { FloatArrayCodec<N>::ReadInto(j, &v[0]); }
  static void Write(const V& v, Json& out) { FloatArrayCodec<N>::WriteFrom(&v[0], out); }
};

template <>
struct FieldCodec<glm::ivec2> {
  static constexpr const char* kName = "ivec2";
  static void Read(const Json& j, glm::ivec2& v, LoadContext& ctx);
  static void Write(const glm::ivec2& v, Json& out);
};

// Rotations are written as Euler angles in degrees (z, then x, then y).
template <>
struct FieldCodec<glm::quat> {
  static constexpr const char* kName = "euler";
  static void Read(const Json& j, glm::quat& q, LoadContext&);
  static void Write(const glm::quat& q, Json& out);
};

template <>
struct FieldCodec<Handle<SceneObject>> {
  static constexpr const char* kName = "object";
  static void Read(const Json& j, Handle<SceneObject>& h, LoadContext& ctx);
  static void Write(const Handle<SceneObject>& h, Json& out);
  static void Copy(const Handle<SceneObject>& src, Handle<SceneObject>& dst, const RemapFn& r) {
    dst = src ? static_cast<SceneObject*>(r(src.Get())) : nullptr;
  }
  static bool IsEmpty(const Handle<SceneObject>& h) { return !h; }
};

template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr const char* kName = "component";
  static void Read(const Json& j, Handle<T>& h, LoadContext& ctx) {
    h = dynamic_cast<T*>(codec_detail::ReadComponentReference(
        j, ctx, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
        typeid(T)));
  }
  static void Write(const Handle<T>& h, Json& out) { codec_detail::WriteReference(h.Get(), out); }
  static void Copy(const Handle<T>& src, Handle<T>& dst, const RemapFn& r) {
    dst = src ? dynamic_cast<T*>(static_cast<Component*>(r(src.Get()))) : nullptr;
  }
  static bool IsEmpty(const Handle<T>& h) { return !h; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr const char* kName = "list";
  static void Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
    std::vector<T> out;
    codec_detail::ReadList(
        j, [&](std::size_t count) { out.resize(count); },
        [&](std::size_t i, const Json& element) { FieldCodec<T>::Read(element, out[i], ctx); });
    v = std::move(out);
  }
  static void Write(const std::vector<T>& v, Json& out) {
    codec_detail::WriteList(
        v.size(), [&](std::size_t i, Json& element) { FieldCodec<T>::Write(v[i], element); }, out);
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
    if (codec_detail::IsNull(j)) {
      v.reset();
      return;
    }
    T x{};
    FieldCodec<T>::Read(j, x, ctx);
    v = std::move(x);
  }
  static void Write(const std::optional<T>& v, Json& out) {
    if (v)
      FieldCodec<T>::Write(*v, out);
    else
      codec_detail::WriteNull(out);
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

}  // namespace engine
