/*
 * Bursts a broken object apart in two one-shot stages, each behind its own flag: particles on the
 * next frame, pushes on the next physics step. The variation between pieces comes from a hash of
 * the child's index, so it repeats exactly from run to run.
 */
#include "presentation/shatter_burst.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_system.h"
#include "engine/scene/registry.h"

namespace {

// A fixed spread in -1..1 for piece i and channel k.
float Spread(std::size_t i, int k) {
  // The fractional part of a large multiple of the sine lies in 0..1 and is then stretched to
  // -1..1.
  const float v =
      std::sin(static_cast<float>(i) * 12.9898f + static_cast<float>(k) * 78.233f) * 43758.547f;
  return 2.0f * (v - std::floor(v)) - 1.0f;
}

}  // namespace

void ShatterBurst::OnFrame() {
  if (!m_Show)
    return;
  m_Show = false;
  for (const auto& c : gameObject().components())
    if (auto* ps = dynamic_cast<engine::ParticleSystem*>(c.get()))
      ps->Play();
}

void ShatterBurst::OnPhysicsStep() {
  if (!m_Push)
    return;
  m_Push = false;
  const glm::vec3 centre = transform().position();
  std::size_t i = 0;
  for (engine::Transform* child : transform().children()) {
    engine::RigidBody* piece = child->object().GetComponent<engine::RigidBody>();
    // Counted before the skip below, so a child without a loose body still uses up its index and
    // the others keep their spread.
    ++i;
    if (!piece || piece->isKinematic)
      continue;
    glm::vec3 away = piece->position() - centre;
    // The outward push stays in the XY plane; only its direction is taken from the position.
    away.z = 0;
    const float length = std::sqrt(away.x * away.x + away.y * away.y);
    // A piece sitting on the centre has no direction to normalise, so its spread picks left or
    // right.
    away = length > 1e-4f ? away / length : glm::vec3(Spread(i, 0) >= 0 ? 1 : -1, 0, 0);
    // The factor runs from 0.4 to 1, so an outwardSpeed of 3.5 gives 1.4 to 3.5; the lift below
    // varies from half to full.
    const float speed = outwardSpeed * (0.7f + 0.3f * Spread(i, 1));
    piece->AddForce(away * speed + glm::vec3(0, lift * (0.75f + 0.25f * Spread(i, 2)), 0),
                    engine::ForceMode::VelocityChange);
    piece->SetAngularVelocity(glm::vec3(Spread(i, 3), Spread(i, 4), Spread(i, 5)) * tumble);
  }
}

void ShatterBurst::Register(engine::Registry& r) {
  r.Add<ShatterBurst>("ShatterBurst")
      .Field("outwardSpeed", &ShatterBurst::outwardSpeed)
      .Range(0, 50)
      .Field("lift", &ShatterBurst::lift)
      .Range(-50, 50)
      .Field("tumble", &ShatterBurst::tumble)
      .Range(0, 100);
}
