#pragma once

#include <glm/vec4.hpp>

#include "duel/arena_edges.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/physics/box_collider.h"
#include "util/current_instance.h"

namespace engine {
class Registry;
}

class Bottle;

// Fits the arena's side walls and ceiling to the screen's aspect, publishes the arena's fixed
// top and half-width, and keeps the bottles inside it.
class LevelManager : public engine::Component, public ArenaEdges {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::BoxCollider> left;
  engine::Handle<engine::BoxCollider> right;
  engine::Handle<engine::BoxCollider> top;
  engine::Handle<engine::BoxCollider> floor;
  // Width over height of the screen the walls are placed for in the scene.
  float defaultAspectRatio = 0.5625f;
  // The narrowest aspect the walls are fitted to: a narrower screen (a tall window) gets the
  // arena of this one, shown between bars above and below, rather than one too narrow to play.
  // 9:21, the tallest phones, so that every phone's screen is filled.
  float minAspectRatio = 9.0f / 21.0f;
  // Half a bottle's width, and how far it reaches from its middle turned any way. A bottle whose
  // middle lies more than its half width beyond a wall's inner face, the ceiling's underside or
  // the floor's top has left the arena; it is put back clear of them all by its reach.
  float bottleHalfWidth = 0.4f;
  float bottleReach = 1.3f;
  float topEdgeY = 18;
  float rightEdgeX = 6;

  static LevelManager* Instance() { return CurrentInstance<LevelManager>::Get(); }

  float TopEdgeY() const override { return topEdgeY; }
  float RightEdgeX() const override { return rightEdgeX; }

  // Moves the walls to the screen's aspect and widens the ceiling with them. Not idempotent: the
  // game calls it once per scene load. The level number does not change the arena. After it, a
  // change of the aspect (a window resized or turned) moves them again in proportion.
  void GenerateLevel(int level);
  // Closes the arena in from its fit: the side walls at `span` of their fitted distance from the
  // middle, the ceiling `drop` units below where the scene has it. The fit to the aspect goes on
  // beneath it. Called after GenerateLevel; until the first call the ceiling is never moved.
  void CloseIn(float span, float drop);
  // The playable box as the walls stand now: x between the walls' inner faces, y between the
  // floor's top and the ceiling's underside, as (min x, min y, max x, max y).
  glm::vec4 Bounds() const;

  void OnCreate() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

 private:
  // Places the walls for a fit that puts the right wall at `rightX`, closed in as asked.
  void PlaceWalls(float rightX);
  // The screen's aspect as the walls are fitted to it.
  float FitAspect() const;
  // Both bottles, if outside, back in. `fault`: nothing but a fault put them out, and the first
  // time for each is a warning.
  void KeepBottlesInside(bool fault);
  // A bottle in play outside `box` goes back in, at rest. `reported`, for a fault: whether this
  // one has been warned of already.
  void KeepInside(Bottle& bottle, const glm::vec4& box, bool* reported) const;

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
  // The player's and the bot's first put-back is a warning; a fault that keeps on is no flood.
  bool m_Reported[2] = {false, false};
};
