#pragma once

#include <cstddef>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/scene.h"

namespace engine {

class RigidBody;
class Collider;

// The scene's Bullet world: one per scene, made on first use (Scene::GetSystem<PhysicsWorld>()).
// Each PhysicsStep is exactly one fixed step, no substeps; the contact and trigger reports of the
// step go out after it, from a snapshot, so a handler may switch, move or spawn anything; every
// report of the step is still delivered (to components that are active and enabled by then).
class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
  glm::vec3 gravity() const { return gravity_; }
  void SetGravity(const glm::vec3& gravity);

  void PhysicsStep(float dt) override;

  // Bodies currently simulated (kinematic ones included).
  std::size_t BodyCount() const;
  // How deep the body sank into anything solid in the last step (0 when nothing overlaps).
  float DeepestPenetration(const RigidBody& body) const;

  // Called by the components as they enter and leave the world.
  void AddBody(RigidBody& body);
  void RemoveBody(RigidBody& body);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  // The body's transform holds the pose the world gave it, not a move by the game.
  void AcceptPose(RigidBody& body);

  struct Impl;

 private:
  glm::vec3 gravity_ = kDefaultGravity;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
