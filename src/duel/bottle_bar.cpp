#include "duel/bottle_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/transform.h"
#include "engine/scene/registry.h"

namespace {

glm::mat4 WorldMatrix(const engine::Transform& t, const engine::DrawnPoses* poses) {
  return poses ? poses->WorldMatrix(t) : t.WorldMatrix();
}

}  // namespace

glm::vec4 BottleBar::GlassBox(const engine::DrawnPoses* poses) const {
  const engine::SceneObject& outline = glass ? *glass.Get() : bottle->gameObject();
  const glm::mat4 m = WorldMatrix(outline.transform(), poses);
  // Each of the box's scaled, turned half axes reaches out along x and y by the size of its part
  // along them.
  glm::vec2 reach(0.0f);
  for (int axis = 0; axis < 3; ++axis)
    reach += glm::abs(glm::vec2(m[axis])) * glassHalfExtents[axis];
  return {m[3].x - reach.x, m[3].y - reach.y, m[3].x + reach.x, m[3].y + reach.y};
}

glm::vec2 BottleBar::Wanted(const engine::DrawnPoses* poses) const {
  const glm::vec4 box = GlassBox(poses);
  const glm::vec2 size = group ? group->sizeDelta : glm::vec2(0.0f);
  const float halfWidth = std::max(halfArenaWidth - size.x * 0.5f, 0.0f);
  const float x = std::clamp((box.x + box.z) * 0.5f, -halfWidth, halfWidth);
  float bottom = box.w + gap;
  // A bar laid over the other bottle would hide its glass: when the two are close it rises over
  // that one too, so both bars stand above the pair.
  if (other && other->bottle && other->isActiveAndEnabled() &&
      other->bottle->gameObject().activeInHierarchy()) {
    const glm::vec4 theirs = other->GlassBox(poses);
    const bool across = x - size.x * 0.5f < theirs.z + gap && theirs.x - gap < x + size.x * 0.5f;
    const bool level = bottom < theirs.w + gap && theirs.y < bottom + size.y;
    if (across && level)
      bottom = theirs.w + gap;
  }
  return {x, std::min(bottom + size.y * 0.5f, ceilingY)};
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

glm::vec2 BottleBar::Place(const engine::DrawnPoses* poses) const {
  glm::vec2 at = Wanted(poses);
  if (other && other->bottle && other->isActiveAndEnabled()) {
    // Both bars work out the same pair, so neither depends on which one runs first; bottles
    // one above the other take the bars' own order.
    const float mineX = WorldMatrix(bottle->transform(), poses)[3].x;
    const float theirX = WorldMatrix(other->bottle->transform(), poses)[3].x;
    const bool first = mineX != theirX ? mineX < theirX : object().Path() < other->object().Path();
    const glm::vec2 mine = at, theirs = other->Wanted(poses);
    auto [left, right] = first ? Separate(mine, theirs, group->sizeDelta, gap)
                               : Separate(theirs, mine, group->sizeDelta, gap);
    // Pushed apart against a wall, the pair moves off it together.
    const float halfWidth = std::max(halfArenaWidth - group->sizeDelta.x * 0.5f, 0.0f);
    const float lo = std::min(left.x, right.x), hi = std::max(left.x, right.x);
    const float push = lo < -halfWidth ? -halfWidth - lo : hi > halfWidth ? halfWidth - hi : 0.0f;
    left.x += push;
    right.x += push;
    at = first ? left : right;
  }
  return at;
}

void BottleBar::OnAfterFrame() {
  if (!bottle || !group)
    return;
  // The group lies in the plane of the bar's canvas, which is not turned.
  group->anchoredPosition = Place(nullptr) - glm::vec2(transform().position());
  if (hitPointsText)
    hitPointsText->text = std::to_string(std::max(bottle->HitPoints(), 0));
}

glm::vec3 BottleBar::DrawnShift(const engine::DrawnPoses& poses) const {
  if (!bottle || !group)
    return glm::vec3(0.0f);
  // Placed again from the drawn glasses, so the bar keeps to its glass's top as it turns.
  const glm::vec2 now = group->anchoredPosition + glm::vec2(transform().position());
  return glm::vec3(Place(&poses) - now, 0.0f);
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
