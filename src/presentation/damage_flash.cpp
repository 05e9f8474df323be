/*
 * Compares the bar's health with last frame's, restarts a countdown on a drop and paints the
 * resulting strength on the glass and the liquid. Healing just updates the remembered value.
 */
#include "presentation/damage_flash.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/scene/registry.h"

void DamageFlash::OnStart() {
  // Starting from the present health keeps the first frame from flashing; -1 marks that nothing
  // has been read yet.
  m_LastHealth = healthBar ? healthBar->HealthAmount() : -1;
}

float DamageFlash::Current() const {
  // The last step's rounding must not leave a trace of a flash behind.
  if (!(duration > 0) || m_Left <= duration * 1e-4f)
    return 0;
  // With duration 0.15, strength 0.75 and 0.075 s left, this gives 0.375.
  return std::clamp(strength, 0.0f, 1.0f) * std::min(m_Left / duration, 1.0f);
}

void DamageFlash::OnFrame() {
  // Counted down before the health check, so a new hit is painted at its full strength first.
  m_Left -= engine::Time::DeltaTime();
  if (healthBar) {
    const float health = healthBar->HealthAmount();
    if (m_LastHealth >= 0 && health < m_LastHealth)
      m_Left = duration;
    m_LastHealth = health;
  }
  Paint(Current());
}

void DamageFlash::Paint(float flash) const {
  if (engine::MeshRenderer* g = glass.Get())
    g->flash = flash;
  if (engine::LiquidDisplay* l = liquid.Get())
    l->flash = flash;
}

void DamageFlash::Register(engine::Registry& r) {
  r.Add<DamageFlash>("DamageFlash")
      .Field("healthBar", &DamageFlash::healthBar)
      .Required()
      .Field("glass", &DamageFlash::glass)
      .Field("liquid", &DamageFlash::liquid)
      .Field("duration", &DamageFlash::duration)
      .Range(0, 10)
      .Field("strength", &DamageFlash::strength)
      .Range(0, 1);
}
