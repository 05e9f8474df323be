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
  // Closes the arena in from its fit: the side walls at `span` of their fitted distance from the
  // middle, the ceiling `drop` units below where the scene has it. The fit to the aspect goes on
  // beneath it. Called after GenerateLevel; until the first call the ceiling is never moved.
  void CloseIn(float span, float drop);

  void OnCreate() override;
  void OnFrame() override;

 private:
  // Places the walls for a fit that puts the right wall at `rightX`, closed in as asked.
  void PlaceWalls(float rightX);

  // The aspect the walls stand for now (0 before the first fit) and the right wall's x per unit
  // of aspect that the fit gave.
  float m_FittedAspect = 0;
  float m_RightXPerAspect = 0;
  // The right wall's x as the last fit gave it, before any closing in.
  float m_FittedX = 0;
  // How far the arena is closed in, and the ceiling's height before it was (once it is).
  float m_Span = 1;
  float m_CeilingDrop = 0;
  bool m_Closing = false;
  float m_CeilingY = 0;

  static inline engine::Handle<LevelManager> s_Instance;
};
