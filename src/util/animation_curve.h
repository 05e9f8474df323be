#pragma once

#include <vector>

#include "engine/scene/registry.h"

namespace Mirthwell {

// A keyframed curve. Between two keys it follows a cubic Hermite segment through their values
// with their tangents (slope per unit of time); before the first key and after the last it holds
// their values.
struct AnimationCurve {
  struct Key {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
  };
  std::vector<Key> keys;  // times ascending

  float Evaluate(float time) const;
};

}  // namespace Mirthwell

namespace engine {

// Scene-file form: a list of keys, each [time, value] (tangents follow the neighbouring keys, so
// the curve runs straight between them) or [time, value, inTangent, outTangent]. Times must rise.
template <>
struct FieldCodec<Mirthwell::AnimationCurve> {
  static constexpr const char* kName = "curve";
  static void Read(const Json& j, Mirthwell::AnimationCurve& v, LoadContext&);
  static void Write(const Mirthwell::AnimationCurve& v, Json& out);
  static bool IsEmpty(const Mirthwell::AnimationCurve& v) { return v.keys.empty(); }
};

}  // namespace engine
