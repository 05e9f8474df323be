/*
 * Builds a vector whose components are each picked from the input by an axis, so one axis may feed
 * several outputs.
 */
#include "util/axes_mapping.h"

#include <cassert>

namespace {

float Component(const glm::vec3& v, Axis axis) {
  switch (axis) {
    case Axis::X:
      return v.x;
    case Axis::Y:
      return v.y;
    case Axis::Z:
      return v.z;
  }
  assert(false && "axis out of range");
  return v.x;
}

}  // namespace

glm::vec3 AxesMapping::Map(const glm::vec3& v) const {
  return {Component(v, x), Component(v, y), Component(v, z)};
}
