#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/physics/collider.h"

namespace engine {
class Registry;
}

// Marks a hit zone of a bottle: the zone's collider, and whether it is the head.
class BottleTrigger : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::Collider> collider;
  // Written by the bottle's Init.
  bool isHead = false;
};
