/*
 * Builds a vector from another, taking each component from the source or from its Dimension's
 * value.
 */
#include "util/extensions.h"

namespace {

float Pick(float own, const Dimension& d) {
  return d.type != Dimension::Type::Dimension ? d.value : own;
}

}  // namespace

glm::vec3 Extensions::GetModified(const glm::vec3& self, Dimension x, Dimension y, Dimension z) {
  return {Pick(self.x, x), Pick(self.y, y), Pick(self.z, z)};
}
