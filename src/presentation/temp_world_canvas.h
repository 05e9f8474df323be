#pragma once

#include "engine/core/component.h"

namespace engine {
class Registry;
}

// Hands the UI elements under it to the UI manager's world canvas before its first frame (each
// keeping its place in the world) and removes its own object.
class TempWorldCanvas : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  void OnStart() override;
};
