#pragma once

#include "duel/health_bar.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/liquid_display.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
class Registry;
}

// A short white flash on a bottle each time its health drops, so the player sees at once which
// one was hurt. It watches the bottle's bar rather than the bottle, so it needs nothing from the
// duel's code, and a damage of 0 does not flash.
class DamageFlash : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<HealthBar> healthBar;
  engine::Handle<engine::MeshRenderer> glass;
  engine::Handle<engine::LiquidDisplay> liquid;
  float duration = 0.15f;  // seconds from full flash to none
  float strength = 0.75f;  // 0..1, how white at its peak

  // The flash drawn now, 0..1.
  float Current() const;

  void OnStart() override;
  void OnFrame() override;

 private:
  void Paint(float flash) const;
  float m_LastHealth = -1;
  float m_Left = 0;
};
