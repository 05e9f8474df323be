#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace engine {
class Registry;
}

// A pick-up: the first collider tagged "Player" to enter `coll` collects it for good (body
// hidden, trigger off, collection effect on). It keeps no count and stays in the scene.
class Coin : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::SceneObject> coinParticle;
  engine::Handle<engine::Collider> coll;
  engine::Handle<engine::SceneObject> meshh;

  void OnTriggerEnter(engine::Collider& other) override;
};
