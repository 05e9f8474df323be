#pragma once

#include <glm/glm.hpp>

namespace Mirthwell {

// A float range for tunable fields. No order is enforced: min may exceed max.
struct MinMax {
  float min = 0.0f;
  float max = 0.0f;

  MinMax() = default;
  MinMax(float min, float max) : min(min), max(max) {}
  MinMax(const glm::vec2& v) : min(v.x), max(v.y) {}  // NOLINT: converts like a pair

  // Where value lies between min and max, clamped to [0, 1] (not-a-number when min == max ==
  // value, as the division gives).
  float EvaluateTime(float value) const;
  float EvaluateTimeUnclamped(float value) const;
  // min + (max - min) * t with t clamped to [0, 1].
  float Lerp(float t) const;
  bool Equals(const MinMax& other) const;
  // Uniform over trunc(min) .. trunc(max), both included.
  int RandomInt() const;
  // Uniform over [min, max], both ends included.
  float Random() const;
};

}  // namespace Mirthwell
