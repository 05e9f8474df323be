#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "presentation/ripple_generator.h"

namespace engine {
class Registry;
}

// Sets off the camera's ripple where its own object shows on the screen, each time that object
// comes to life: a hit effect spawned at the hit starts the wave round the hit, not at a fixed
// spot.
class HitRipple : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<RippleGenerator> ripple;

  void OnEnable() override;
};
