#include "util/helpers.h"

#include <cstdint>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "util/random_range.h"
#include "util/random_range_int.h"

namespace {

float Clamp01(float t) {
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

void CollectActive(engine::Transform& transform, std::vector<engine::SceneObject*>& out) {
  engine::SceneObject& object = transform.object();
  if (!object.activeInHierarchy())
    return;
  out.push_back(&object);
  for (engine::Transform* child : transform.children())
    CollectActive(*child, out);
}

}  // namespace

int Helpers::SaturateToInt(float integral) {
  if (std::isnan(integral))
    return 0;
  // 2^31 is exactly representable; every float below it converts without overflow.
  constexpr float kTop = 2147483648.0f;
  if (integral >= kTop)
    return std::numeric_limits<int>::max();
  if (integral < -kTop)
    return std::numeric_limits<int>::min();
  return static_cast<int>(integral);
}

int Helpers::RandomIntInclusive(int lo, int hi) {
  if (hi < std::numeric_limits<int>::max())
    return engine::Random::Range(lo, hi + 1);
  // hi + 1 would overflow: shift the range down by one instead, keeping a single draw.
  if (lo > std::numeric_limits<int>::min())
    return engine::Random::Range(lo - 1, hi) + 1;
  return static_cast<int>(static_cast<int32_t>(engine::Random::Next()));
}

Mirthwell::RandomRange Helpers::Lerp(const Mirthwell::RandomRange& from,
                                     const Mirthwell::RandomRange& to, float t) {
  t = Clamp01(t);
  return Mirthwell::RandomRange(from.min + (to.min - from.min) * t,
                                from.max + (to.max - from.max) * t);
}

Mirthwell::RandomRangeInt Helpers::Lerp(const Mirthwell::RandomRangeInt& from,
                                        const Mirthwell::RandomRangeInt& to, float t) {
  t = Clamp01(t);
  auto end = [t](int a, int b) {
    float fa = static_cast<float>(a);
    float fb = static_cast<float>(b);
    return RoundToInt(fa + (fb - fa) * t);
  };
  return Mirthwell::RandomRangeInt(end(from.min, to.min), end(from.max, to.max));
}

bool Helpers::AngleApproxEquals(float angleA, float angleB, float error) {
  // fmod is exact and keeps the sign of its first argument.
  float a = std::fmod(angleA, 360.0f);
  return a < std::fmod(angleB + error, 360.0f) && a > std::fmod(angleB - error, 360.0f);
}

void Helpers::SetLayerRecursively(engine::Transform& transform, int layer) {
  // Collect first, then set, so the walk sees the hierarchy as it was.
  std::vector<engine::SceneObject*> objects;
  CollectActive(transform, objects);
  for (engine::SceneObject* object : objects)
    object->SetLayer(layer);
}
