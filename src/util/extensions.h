#pragma once

#include <glm/glm.hpp>

#include "util/dimension.h"

// Copies of vectors with some components replaced.
class Extensions {
 public:
  Extensions() = delete;

  // Each component is the Dimension's value unless its type is Dimension::Type::Dimension, in
  // which case it is self's. self is not changed.
  static glm::vec3 GetModified(const glm::vec3& self, Dimension x, Dimension y, Dimension z);

  // The vector with one component replaced.
  static glm::vec3 SetX(glm::vec3 self, float x) {
    self.x = x;
    return self;
  }
  static glm::vec3 SetY(glm::vec3 self, float y) {
    self.y = y;
    return self;
  }
  static glm::vec3 SetZ(glm::vec3 self, float z) {
    self.z = z;
    return self;
  }
};
