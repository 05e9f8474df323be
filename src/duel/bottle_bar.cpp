#include "duel/bottle_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/transform.h"
#include "engine/scene/registry.h"

glm::vec2 BottleBar::Wanted() const {
  const engine::SceneObject& outline = glass ? *glass.Get() : bottle->gameObject();
  const glm::mat4 m = outline.transform().WorldMatrix();
  // The highest corner of the glass's box: each of its scaled, turned half axes reaches up by
  // the size of its vertical part.
  float top = m[3].y;
  for (int axis = 0; axis < 3; ++axis)
    top += std::fabs(m[axis].y) * glassHalfExtents[axis];
  const float x = m[3].x;
  const glm::vec2 size = group ? group->sizeDelta : glm::vec2(0.0f);
  const float halfWidth = std::max(halfArenaWidth - size.x * 0.5f, 0.0f);
  return {std::clamp(x, -halfWidth, halfWidth), std::min(top + gap + size.y * 0.5f, ceilingY)};
}

std::pair<glm::vec2, glm::vec2> BottleBar::Separate(glm::vec2 a, glm::vec2 b, glm::vec2 size,
                                                    float gap) {
  const glm::vec2 need = size + gap;
  const glm::vec2 d = b - a;
  const glm::vec2 overlap = need - glm::abs(d);
  if (overlap.x <= 0 || overlap.y <= 0)
    return {a, b};
  // Push along the axis that needs the shorter move: sideways each half the way; upwards only
  // the higher bar, so neither is pushed down into its own bottle. A tie keeps a on the left.
  if (overlap.x <= overlap.y) {
    const float dir = d.x >= 0 ? 1.0f : -1.0f;
    a.x -= dir * overlap.x * 0.5f;
    b.x += dir * overlap.x * 0.5f;
  } else if (d.y >= 0) {
    b.y += overlap.y;
  } else {
    a.y += overlap.y;
  }
  return {a, b};
}

void BottleBar::OnAfterFrame() {
  if (!bottle || !group)
    return;
  glm::vec2 at = Wanted();
  if (other && other->bottle && other->isActiveAndEnabled()) {
    // Both bars work out the same pair, so neither depends on which one runs first.
    const bool first = bottle->transform().position().x <= other->bottle->transform().position().x;
    const glm::vec2 mine = at, theirs = other->Wanted();
    const auto [left, right] = first ? Separate(mine, theirs, group->sizeDelta, gap)
                                     : Separate(theirs, mine, group->sizeDelta, gap);
    at = first ? left : right;
  }
  // The group lies in the plane of the bar's canvas, which is not turned.
  const glm::vec3 canvas = transform().position();
  group->anchoredPosition = at - glm::vec2(canvas);
  if (hitPointsText)
    hitPointsText->text = std::to_string(std::max(bottle->HitPoints(), 0));
}

void BottleBar::Register(engine::Registry& r) {
  r.Add<BottleBar>("BottleBar")
      .Field("bottle", &BottleBar::bottle)
      .Required()
      .Field("group", &BottleBar::group)
      .Required()
      .Field("hitPointsText", &BottleBar::hitPointsText)
      .Field("other", &BottleBar::other)
      .Field("glass", &BottleBar::glass)
      .Field("glassHalfExtents", &BottleBar::glassHalfExtents)
      .Field("gap", &BottleBar::gap)
      .Field("ceilingY", &BottleBar::ceilingY)
      .Field("halfArenaWidth", &BottleBar::halfArenaWidth);
}
