#include "util/animation_curve.h"

#include <string>

#include <nlohmann/json.hpp>

namespace Mirthwell {

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty())
    return 0;
  if (time <= keys.front().time)
    return keys.front().value;
  if (time >= keys.back().time)
    return keys.back().value;
  // Past the checks above, time lies strictly between the first and last key, so the search stops
  // inside the list; a time equal to an inner key starts that key's segment.
  std::size_t i = 1;
  while (keys[i].time <= time)
    ++i;
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  const float span = b.time - a.time;
  const float t = (time - a.time) / span;
  const float t2 = t * t, t3 = t2 * t;
  // Tangents are slopes per unit of time, so span scales them to t. Keys (0, 0) and (2, 10) with
  // slopes of 5 give 1.25 + 5 - 1.25 = 5 at time 1.
  const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t;
  const float h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace Mirthwell

namespace engine {

void FieldCodec<Mirthwell::AnimationCurve>::Read(const Json& j, Mirthwell::AnimationCurve& v,
                                                 LoadContext&) {
  if (!j.is_array())
    throw FieldError("expected a list of keys [time, value] or [time, value, in, out]");
  Mirthwell::AnimationCurve out;
  std::vector<bool> hasTangents;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const Json& k = j[i];
    const std::string where = "key " + std::to_string(i) + ": ";
    if (!k.is_array() || (k.size() != 2 && k.size() != 4))
      throw FieldError(where + "expected [time, value] or [time, value, in, out]");
    Mirthwell::AnimationCurve::Key key;
    key.time = FieldCodec<float>::ReadNumber(k[0]);
    key.value = FieldCodec<float>::ReadNumber(k[1]);
    if (k.size() == 4) {
      key.inTangent = FieldCodec<float>::ReadNumber(k[2]);
      key.outTangent = FieldCodec<float>::ReadNumber(k[3]);
    }
    // Equal times are refused too: they would leave a zero span to divide by, below and in
    // Evaluate.
    if (!out.keys.empty() && key.time <= out.keys.back().time)
      throw FieldError(where + "times must rise from key to key");
    out.keys.push_back(key);
    hasTangents.push_back(k.size() == 4);
  }
  // Keys without tangents take the slope towards their neighbours: straight segments.
  for (std::size_t i = 0; i < out.keys.size(); ++i) {
    if (hasTangents[i])
      continue;
    auto& key = out.keys[i];
    // The first key's inTangent and the last key's outTangent stay 0; Evaluate never reads them.
    if (i > 0) {
      const auto& p = out.keys[i - 1];
      key.inTangent = (key.value - p.value) / (key.time - p.time);
    }
    if (i + 1 < out.keys.size()) {
      const auto& n = out.keys[i + 1];
      key.outTangent = (n.value - key.value) / (n.time - key.time);
    }
  }
  v = std::move(out);
}

void FieldCodec<Mirthwell::AnimationCurve>::Write(const Mirthwell::AnimationCurve& v, Json& out) {
  out = Json::array();
  for (const auto& k : v.keys) {
    const float key[] = {k.time, k.value, k.inTangent, k.outTangent};
    FloatArrayCodec<4>::WriteFrom(key, out.emplace_back());
  }
}

}  // namespace engine
