#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/physics/box_collider.h"

namespace engine {
class Registry;
}

// Fits the arena's side walls and ceiling to the screen's aspect and publishes the arena's fixed
// top and half-width.
class LevelManager : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::BoxCollider> left;
  engine::Handle<engine::BoxCollider> right;
  engine::Handle<engine::BoxCollider> top;
  // Width over height of the screen the walls are placed for in the scene.
  float defaultAspectRatio = 0.5625f;
  float topEdgeY = 18;
  float rightEdgeX = 6;

  static LevelManager* Instance() { return s_Instance.Get(); }

  // Moves the walls to the screen's aspect and widens the ceiling with them. Not idempotent: the
  // game calls it once per scene load. The level number does not change the arena. After it, a
  // change of the aspect (a window resized or turned) moves them again in proportion.
  void GenerateLevel(int level);

  void OnCreate() override;
  void OnFrame() override;

 private:
  void PlaceWalls(float rightX);

  // The aspect the walls stand for now (0 before the first fit) and the right wall's x per unit
  // of aspect that the fit gave.
  float m_FittedAspect = 0;
  float m_RightXPerAspect = 0;

  static inline engine::Handle<LevelManager> s_Instance;
};
