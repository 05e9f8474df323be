#include "engine/render/liquid_display.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// The duel's pull (the world's gravity and the bottles' own), against which a push is measured.
constexpr float kPull = 19.8f;

}  // namespace

void LiquidDisplay::SetLevel(float fill) {
  level = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
}

void LiquidDisplay::OnEnable() {
  // A container switched on again starts from rest, not from where it was switched off.
  tracking_ = false;
  slope_ = slopeSpeed_ = 0;
}

void LiquidDisplay::OnFrame() {
  Slosh(transform().position(), Time::DeltaTime());
}

void LiquidDisplay::Slosh(const glm::vec3& position, float dt) {
  if (!(dt > 0) || !std::isfinite(position.x))
    return;
  if (!tracking_) {
    tracking_ = true;
    lastPosition_ = position;
    lastVelocity_ = glm::vec3(0.0f);
    return;
  }
  const glm::vec3 velocity = (position - lastPosition_) / dt;
  const float push = (velocity.x - lastVelocity_.x) / dt;
  lastPosition_ = position;
  lastVelocity_ = velocity;
  // Pushed right, the liquid piles up on the left: the surface falls towards +x.
  const float rest = std::clamp(-sloshGain * push / kPull, -maxSlope, maxSlope);
  const float w = glm::two_pi<float>() * std::max(sloshFrequency, 0.0f);
  // Semi-implicit steps of a damped spring towards the leaning rest; the stiffness is held to
  // what a long step can take, so a slow frame never makes it ring up.
  const float k = std::min(w * w, 1.0f / (dt * dt));
  slopeSpeed_ +=
      (k * (rest - slope_) - 2.0f * std::clamp(sloshDamping, 0.0f, 1.0f) * w * slopeSpeed_) * dt;
  slope_ = std::clamp(slope_ + slopeSpeed_ * dt, -maxSlope, maxSlope);
  if (!std::isfinite(slope_) || !std::isfinite(slopeSpeed_))
    slope_ = slopeSpeed_ = 0;
}

void LiquidDisplay::Register(Registry& r) {
  r.Add<LiquidDisplay>("LiquidDisplay")
      .Field("level", &LiquidDisplay::level)
      .Field("liquidColor", &LiquidDisplay::liquidColor)
      .Field("sloshGain", &LiquidDisplay::sloshGain)
      .Range(0, 10)
      .Field("sloshFrequency", &LiquidDisplay::sloshFrequency)
      .Range(0, 30)
      .Field("sloshDamping", &LiquidDisplay::sloshDamping)
      .Range(0, 1)
      .Field("maxSlope", &LiquidDisplay::maxSlope)
      .Range(0, 2);
}

}  // namespace engine
