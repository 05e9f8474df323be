#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

class PhysicsWorld;
struct BodyState;

// How AddForce applies its vector.
enum class ForceMode {
  Force,           // continuous, divided by mass, over the next step
  Acceleration,    // continuous, independent of mass
  Impulse,         // instantaneous, divided by mass, applied in the next step
  VelocityChange,  // instantaneous, independent of mass, applied in the next step
};

// Axes a body may not move along or turn about (world axes).
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints bits) {
  return (set & bits) == bits;
}

// Continuous sweeps each part of the body along its step's motion and stops it at the first
// thing it would hit; use it for fast small bodies.
enum class CollisionDetectionMode {
  Discrete,
  Continuous,
  ContinuousDynamic,  // same as Continuous here
};

// A simulated body. Its colliders are the enabled colliders on its object and on descendants
// that have no body of their own. Settings are plain fields the world picks up before each step,
// so they can be switched at any time (a shatter piece going from kinematic to falling).
// Pose reads and writes go through the object's transform: the world writes it back after every
// step, and a pose the game writes between steps is where the next step starts.
class RigidBody : public Component {
 public:
  static void Register(Registry& registry);
  float mass = 1;
  float drag = 0;  // linear: velocity loses drag x dt of itself per step
  float angularDrag = 0.05f;
  bool useGravity = true;    // the world's gravity
  bool isKinematic = false;  // moved only by the game; pushes dynamic bodies, is not pushed
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

  // Linear velocity, units per second: as solved by the last step, or as last set. Setting it
  // drops the impulses and velocity changes added since the last step.
  glm::vec3 velocity() const { return velocity_; }
  void SetVelocity(glm::vec3 v);
  // Radians per second, world axes.
  glm::vec3 angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(glm::vec3 w);

  // Moving a body through these leaves the dynamic bodies below it in the hierarchy where the
  // physics has them (shatter pieces under a bottle do not swing with it); a move of the
  // transform itself carries everything below along.
  glm::vec3 position() const;
  void SetPosition(glm::vec3 p);
  glm::quat rotation() const;
  void SetRotation(glm::quat q);

  // Forces are gathered until the next step and cleared by it.
  void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);

  // True while the body is part of its scene's world (enabled on an active object).
  bool IsInWorld() const { return state_ != nullptr; }
  bool IsSleeping() const;
  // Asks the next step to wake the body even if nothing else changed.
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  template <class Move>
  void MoveAlone(const Move& move);

  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};
  bool velocityDirty_ = false;
  bool angularVelocityDirty_ = false;
  glm::vec3 force_{0.0f};  // gathered by mode; mass is applied when the step takes them
  glm::vec3 acceleration_{0.0f};
  glm::vec3 impulse_{0.0f};
  glm::vec3 velocityChange_{0.0f};  // VelocityChange
  bool wakeRequested_ = false;
  BodyState* state_ = nullptr;  // owned by the world while the body is in it
};

}  // namespace engine
