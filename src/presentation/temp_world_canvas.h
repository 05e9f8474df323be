#pragma once

#include "engine/core/component.h"

// Hands the UI elements under it to the UI manager's world canvas before its first frame (each
// keeping its place in the world) and removes its own object.
class TempWorldCanvas : public engine::Component {
 public:
  void OnStart() override;
};
