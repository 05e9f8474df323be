/*
 * Interpolates between two points, with t clamped first so that it does not extrapolate, and
 * compares such pairs component by component.
 */
#include "util/min_max_vector3.h"

#include "util/helpers.h"

namespace Mirthwell {

glm::vec3 MinMaxVector3::Lerp(float t) const {
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return min + (max - min) * t;
}

bool MinMaxVector3::Equals(const MinMaxVector3& other) const {
  return Helpers::VectorEquals(min, other.min) && Helpers::VectorEquals(max, other.max);
}

}  // namespace Mirthwell
