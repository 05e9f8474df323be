#include "engine/scene/field_codec.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/message_text.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/scene/registry.h"

namespace engine {

std::string ReferenceTo(const SceneObject& object) {
  // Built from the names up the chain rather than Path(), so a template's subtree gets its '#'.
  std::vector<const SceneObject*> chain;
  for (const Transform* t = &object.transform(); t; t = t->parent())
    chain.push_back(&t->object());
  const SceneObject* root = chain.back();
  bool isTemplate = false;
  for (const SceneObject* r : object.scene().templateRoots())
    isTemplate = isTemplate || r == root;
  std::string out = isTemplate ? "@#" : "@";
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it != chain.rbegin())
      out += '/';
    out += (*it)->name();
  }
  return out;
}

std::string ReferenceTo(const Component& component) {
  std::string out = ReferenceTo(component.object());
  if (!component.TypeName().empty())
    out += ":" + component.TypeName();
  return out;
}

void CheckRange(const Json& value, double lo, double hi) {
  const auto check = [&](const Json& n) {
    // Non-finite values are written as null and refused by the number readers already.
    if (!n.is_number())
      return;
    const double v = n.get<double>();
    if (v < lo || v > hi) {
      char text[96];
      std::snprintf(text, sizeof text, "out of range: %.7g (expected %.7g to %.7g)", v, lo, hi);
      throw FieldError(text);
    }
  };
  if (value.is_array()) {
    for (const Json& n : value)
      check(n);
  } else {
    check(value);
  }
}

void FieldCodec<bool>::Read(const Json& j, bool& v, LoadContext&) {
  if (!j.is_boolean())
    throw FieldError("expected true or false");
  v = j.get<bool>();
}

void FieldCodec<bool>::Write(const bool& v, Json& out) {
  out = v;
}

void FieldCodec<int>::Read(const Json& j, int& v, LoadContext&) {
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
      throw FieldError("integer out of range");
    v = static_cast<int>(j.get<uint64_t>());
  } else if (j.is_number_integer()) {
    int64_t x = j.get<int64_t>();
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
      throw FieldError("integer out of range");
    v = static_cast<int>(x);
  } else if (j.is_number_float() && std::fabs(j.get<double>()) > std::numeric_limits<int>::max()) {
    // Past 64 bits the parser hands over a double; it is still an integer that does not fit.
    throw FieldError("integer out of range");
  } else {
    throw FieldError("expected an integer");
  }
}

void FieldCodec<int>::Write(const int& v, Json& out) {
  out = v;
}

float FieldCodec<float>::ReadNumber(const Json& j) {
  if (!j.is_number())
    throw FieldError("expected a number");
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    throw FieldError("number out of range");
  return static_cast<float>(d);
}

void FieldCodec<float>::Write(const float& v, Json& out) {
  out = std::isfinite(v) ? Json(v) : Json(nullptr);
}

void FieldCodec<std::string>::Read(const Json& j, std::string& v, LoadContext&) {
  if (!j.is_string())
    throw FieldError("expected a string");
  v = j.get<std::string>();
}

void FieldCodec<std::string>::Write(const std::string& v, Json& out) {
  out = v;
}

void FieldCodec<glm::ivec2>::Read(const Json& j, glm::ivec2& v, LoadContext& ctx) {
  if (!j.is_array() || j.size() != 2)
    throw FieldError("expected an array of 2 integers");
  FieldCodec<int>::Read(j[0], v.x, ctx);
  FieldCodec<int>::Read(j[1], v.y, ctx);
}

void FieldCodec<glm::ivec2>::Write(const glm::ivec2& v, Json& out) {
  out = Json::array({v.x, v.y});
}

void FieldCodec<glm::quat>::Read(const Json& j, glm::quat& q, LoadContext&) {
  glm::vec3 degrees;
  FloatArrayCodec<3>::ReadInto(j, &degrees[0]);
  q = EulerToQuat(degrees);
}

void FieldCodec<glm::quat>::Write(const glm::quat& q, Json& out) {
  // Adding +0 turns the -0 that asin and fmod give for a zero angle into 0, so dumps compare
  // as text.
  glm::vec3 degrees = QuatToEuler(q) + glm::vec3(0.0f);
  FloatArrayCodec<3>::WriteFrom(&degrees[0], out);
}

void FieldCodec<Handle<SceneObject>>::Read(const Json& j, Handle<SceneObject>& h,
                                           LoadContext& ctx) {
  if (j.is_null()) {
    h.Reset();
    return;
  }
  if (!j.is_string())
    throw FieldError("expected a reference \"@path\" or null");
  h = &ctx.ResolveObject(j.get<std::string>());
}

void FieldCodec<Handle<SceneObject>>::Write(const Handle<SceneObject>& h, Json& out) {
  out = h ? Json(ReferenceTo(*h.Get())) : Json(nullptr);
}

namespace codec_detail {

void ReadFloats(const Json& j, float* out, int count) {
  if (!j.is_array() || j.size() != static_cast<std::size_t>(count))
    throw FieldError("expected an array of " + std::to_string(count) + " numbers");
  for (int i = 0; i < count; ++i)
    out[i] = FieldCodec<float>::ReadNumber(j[i]);
}

void WriteFloats(const float* in, int count, Json& out) {
  out = Json::array();
  for (int i = 0; i < count; ++i)
    FieldCodec<float>::Write(in[i], out.emplace_back());
}

bool IsNull(const Json& j) {
  return j.is_null();
}

void WriteNull(Json& out) {
  out = nullptr;
}

Component* ReadComponentReference(const Json& j, LoadContext& ctx,
                                  const std::function<bool(const Component&)>& accepts,
                                  const std::type_info& type) {
  if (j.is_null())
    return nullptr;
  if (!j.is_string())
    throw FieldError("expected a reference \"@path:Type\" or null");
  const TypeInfo* info = Registry::Global().Find(type);
  return &ctx.ResolveComponent(j.get<std::string>(), accepts,
                               info ? std::string_view(info->name()) : "component");
}

void WriteReference(const Component* component, Json& out) {
  out = component ? Json(ReferenceTo(*component)) : Json(nullptr);
}

void ReadList(const Json& j, const std::function<void(std::size_t)>& resize,
              const std::function<void(std::size_t, const Json&)>& readElement) {
  if (!j.is_array())
    throw FieldError("expected an array");
  resize(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    try {
      readElement(i, j[i]);
    } catch (const FieldError& e) {
      throw FieldError("[" + std::to_string(i) + "]: " + e.what());
    }
  }
}

void WriteList(std::size_t count, const std::function<void(std::size_t, Json&)>& writeElement,
               Json& out) {
  out = Json::array();
  for (std::size_t i = 0; i < count; ++i)
    writeElement(i, out.emplace_back());
}

namespace {
std::string Members(const std::vector<std::string>& names) {
  std::string s = " (members:";
  for (const auto& n : names)
    s += " " + n;
  return s + ")";
}
}  // namespace

std::size_t ReadEnumMember(const Json& j, const std::vector<std::string>& names) {
  if (j.is_string()) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == j.get<std::string>())
        return i;
    }
    throw FieldError("unknown member " + QuoteForMessage(j.get<std::string>()) + Members(names));
  }
  if (j.is_number_integer() && j.get<int64_t>() >= 0 &&
      j.get<int64_t>() < static_cast<int64_t>(names.size()))
    return static_cast<std::size_t>(j.get<int64_t>());
  throw FieldError("expected a member name" + Members(names));
}

void WriteEnumMember(std::size_t value, const std::vector<std::string>& names, Json& out) {
  out = value < names.size() ? Json(names[value]) : Json(static_cast<int64_t>(value));
}

uint32_t ReadFlagBits(const Json& j, const std::vector<std::pair<std::string, uint32_t>>& bits) {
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
        throw FieldError("unknown flag " + (e.is_string() ? QuoteForMessage(e.get<std::string>())
                                                          : EscapeForMessage(e.dump())));
    }
  } else {
    throw FieldError("expected an integer or a list of flag names");
  }
  return value;
}

void WriteFlagBits(uint32_t value, Json& out) {
  out = value;
}

}  // namespace codec_detail

}  // namespace engine
