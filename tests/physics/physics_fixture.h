#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_runner.h"
#include "support/fresh_context_support.h"

namespace physics_test {

// Keeps what the physics reported to its object.
class Recorder : public engine::Component {
 public:
  std::vector<engine::Contact> contacts;
  std::vector<engine::Collider*> triggers;
  std::function<void(const engine::Contact&)> onContact;
  std::function<void(engine::Collider&)> onTrigger;

  void OnContact(const engine::Contact& c) override {
    contacts.push_back(c);
    if (onContact)
      onContact(c);
  }
  void OnTriggerEnter(engine::Collider& other) override {
    triggers.push_back(&other);
    if (onTrigger)
      onTrigger(other);
  }
};

// Turns its body a little every physics step, as the bottles spin.
class Spinner : public engine::Component {
 public:
  engine::RigidBody* body = nullptr;
  float degreesPerStep = 2;
  void OnPhysicsStep() override {
    body->SetRotation(body->rotation() *
                      glm::angleAxis(glm::radians(degreesPerStep), glm::vec3(0, 0, 1)));
  }
};

// A live scene stepped one physics step per frame, with helpers to build bodies.
class World {
 public:
  World() { scene.Awake(); }

  engine::PhysicsWorld& physics() { return scene.GetSystem<engine::PhysicsWorld>(); }

  // `position` is local to the parent.
  engine::SceneObject& Object(const std::string& name, glm::vec3 position,
                              engine::SceneObject* parent = nullptr) {
    engine::SceneObject& o = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
    o.transform().SetLocalPosition(position);
    return o;
  }
  engine::BoxCollider& Box(engine::SceneObject& o, glm::vec3 size) {
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.size = size;
    return box;
  }
  engine::SphereCollider& Sphere(engine::SceneObject& o, float radius) {
    auto& s = o.AddComponent<engine::SphereCollider>();
    s.radius = radius;
    return s;
  }
  // A static box.
  engine::BoxCollider& Wall(const std::string& name, glm::vec3 position, glm::vec3 size) {
    return Box(Object(name, position), size);
  }
  engine::RigidBody& Body(engine::SceneObject& o, bool gravity = true) {
    auto& rb = o.AddComponent<engine::RigidBody>();
    rb.useGravity = gravity;
    return rb;
  }

  // One frame of exactly one fixed step.
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i)
      engine::PlayFrame(scene, engine::Time::FixedDeltaTime());
  }

  // A run of its own, so its clock starts at zero.
  test_support::FreshRun run;
  engine::Scene scene;
};

}  // namespace physics_test
