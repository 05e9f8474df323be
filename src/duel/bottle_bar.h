#pragma once

#include <glm/glm.hpp>

#include "duel/bottle.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/render/drawn_poses.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
class Registry;
}

// Places a bottle's bar where a player reads it: just above the bottle's highest point on
// screen, however it is tilted, never over the other bottle's glass, and apart from the other
// bottle's bar when the two come close.
// It moves the bar's visible group inside the bar's canvas, so the canvas itself keeps the place
// the health bar gives it. It also writes the hit points as a number. The window draws the bar
// where the same placement puts it for the drawn bottles.
class BottleBar : public engine::Component, public engine::DrawnFollower {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<Bottle> bottle;
  engine::Handle<engine::RectTransform> group;   // the bar's visible part, under the bar canvas
  engine::Handle<engine::Text> hitPointsText;    // may be empty
  engine::Handle<BottleBar> other;               // the opponent's bar, kept apart from this one
  engine::Handle<engine::SceneObject> glass;     // the drawn glass, whose outline the bar clears
  glm::vec3 glassHalfExtents{0.5f, 1.0f, 0.5f};  // of the glass's mesh, in its own units
  float gap = 0.25f;                             // world units between the bottle's top and the bar
  float ceilingY = 19.2f;                        // the group's centre stays below this height
  float halfArenaWidth = 5.5f;                   // and its sides inside the walls

  // With the bodies where `poses` draws them, or where they are when it is null:
  // the drawn glass's extent on the screen's plane, world units: (left, bottom, right, top),
  glm::vec4 GlassBox(const engine::DrawnPoses* poses) const;
  // where the group's centre goes before the two bars are kept apart, in world units,
  glm::vec2 Wanted(const engine::DrawnPoses* poses) const;
  // and where it goes.
  glm::vec2 Place(const engine::DrawnPoses* poses) const;
  // The centres of two groups of `size` that wanted `a` and `b`, moved apart along the axis that
  // needs the shorter move when they would overlap.
  static std::pair<glm::vec2, glm::vec2> Separate(glm::vec2 a, glm::vec2 b, glm::vec2 size,
                                                  float gap);

  void OnAfterFrame() override;
  glm::vec3 DrawnShift(const engine::DrawnPoses& poses) const override;
};
