#pragma once

#include <glm/glm.hpp>

namespace Mirthwell {

// A range between two points. No order is enforced between the ends.
struct MinMaxVector3 {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  MinMaxVector3() = default;
  MinMaxVector3(const glm::vec3& min, const glm::vec3& max) : min(min), max(max) {}

  // Each component min + (max - min) * t, t clamped to [0, 1].
  glm::vec3 Lerp(float t) const;
  bool Equals(const MinMaxVector3& other) const;
};

}  // namespace Mirthwell
