#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

// The liquid inside a container. The game writes the fill level, the renderer draws the surface
// level in world space, so it stays flat while the container turns. The surface also sloshes:
// it leans against the container's sideways acceleration and rocks back on a damped spring,
// stepped on game time so a headless run carries the same state.
class LiquidDisplay : public Component {
 public:
  static void Register(Registry& registry);
  // 0 is empty, 1 is full.
  float level = 1;
  glm::vec4 liquidColor{0.95f, 0.35f, 0.2f, 0.85f};
  // How far the surface leans per unit of sideways acceleration (in units of gravity), its
  // rocking rate (per second) and how quickly the rocking dies down (0 never, 1 at once).
  float sloshGain = 0.6f;
  float sloshFrequency = 1.8f;
  float sloshDamping = 0.18f;
  float maxSlope = 0.45f;
  // 0..1: how far the liquid is drawn towards white this frame (a hit's flash).
  float flash = 0;

  // Clamped to [0, 1] so that no writer can push the surface out of its container.
  void SetLevel(float fill);
  // The surface's rise per unit of world x (0 is level).
  float surfaceSlope() const { return slope_; }

  void OnEnable() override;
  void OnFrame() override;
  // Advances the slosh by dt seconds with the container at `position`.
  void Slosh(const glm::vec3& position, float dt);

 private:
  bool tracking_ = false;
  glm::vec3 lastPosition_{0.0f};
  glm::vec3 lastVelocity_{0.0f};
  float slope_ = 0;
  float slopeSpeed_ = 0;
};

}  // namespace engine
