#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class RigidBody;

// One point of a contact, seen from the side that receives the report.
struct ContactPoint {
  glm::vec3 point{0.0f};   // world position, on the surface of the other collider
  glm::vec3 normal{0.0f};  // unit, from the other collider towards this one
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0;  // negative while the two overlap
};

// A pair of colliders began touching. Each side gets its own report; the pointers stay valid
// for the whole call (destroys are carried out at the end of the frame).
struct Contact {
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  RigidBody* rigidbody = nullptr;       // this side's body; null when static
  RigidBody* otherRigidbody = nullptr;  // null when static
  // This side's linear velocity minus the other's, as they were at the start of the step,
  // before the solver resolved the impact.
  glm::vec3 relativeVelocity{0.0f};
  std::vector<ContactPoint> contacts;  // never empty

  std::size_t contactCount() const { return contacts.size(); }
  const ContactPoint& GetContact(std::size_t index) const { return contacts.at(index); }
};

}  // namespace engine
