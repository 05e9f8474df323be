#pragma once

#include <glm/glm.hpp>

namespace Mirthwell {

struct MinMax;

// A float range meant for random draws.
struct RandomRange {
  float min = 0.0f;
  float max = 0.0f;

  RandomRange() = default;
  RandomRange(float min, float max) : min(min), max(max) {}
  RandomRange(const glm::vec2& v) : min(v.x), max(v.y) {}  // NOLINT: converts like a pair
  operator glm::vec2() const { return {min, max}; }        // NOLINT

  // Uniform over [min, max], both ends included.
  float GetRandom() const;
  // Compared against a MinMax (the type the game's fields use), ends approximately equal.
  bool Equals(const MinMax& other) const;
};

}  // namespace Mirthwell
