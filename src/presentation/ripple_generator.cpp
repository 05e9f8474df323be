/*
 * Drives a fading ripple through three float parameters of a material. A trigger or a frame writes
 * the current strength and then decays it, and PassWave reads the values back from the material
 * for the pass.
 */
#include "presentation/ripple_generator.h"
#include "engine/scene/registry.h"

void RippleGenerator::OnCreate() {
  Resolved();
}

// Callers test only `amount`, as the three pointers are set together or not at all.
RippleGenerator::Slots RippleGenerator::Resolved() const {
  engine::Material* m = RippleMaterial.Get();
  if (m == nullptr)
    return {};
  if (m_SlotsOf != RippleMaterial) {
    // A handle, not a pointer, marks whose slots these are: a material made where a destroyed
    // one was is not taken for it.
    m_SlotsOf = RippleMaterial;
    m_Slots = {&m->FloatSlot("_Amount"), &m->FloatSlot("_CenterX"), &m->FloatSlot("_CenterY")};
  }
  return m_Slots;
}

// With the defaults this writes 50 and leaves 45 for the next OnFrame, which writes 45 and leaves
// 40.5.
void RippleGenerator::GenerateRippleEffect() {
  m_Amount = MaxAmount;
  if (const Slots s = Resolved(); s.amount) {
    *s.centerX = ripplePosition.x;
    *s.centerY = ripplePosition.y;
    *s.amount = m_Amount;
  }
  m_Amount *= Friction;
}

void RippleGenerator::OnFrame() {
  if (const Slots s = Resolved(); s.amount)
    *s.amount = m_Amount;
  // The decay runs even without a material, so one assigned later does not pick up an old ripple
  // at full strength.
  m_Amount *= Friction;
}

engine::PostProcessPass::Wave RippleGenerator::PassWave() const {
  const Slots s = Resolved();
  if (!s.amount)
    return {};
  return {*s.amount, {*s.centerX, *s.centerY}};
}

void RippleGenerator::Register(engine::Registry& r) {
  r.Add<RippleGenerator>("RippleGenerator")
      .Field("RippleMaterial", &RippleGenerator::RippleMaterial)
      .Required()
      .Field("MaxAmount", &RippleGenerator::MaxAmount)
      .Field("Friction", &RippleGenerator::Friction)
      .Field("ripplePosition", &RippleGenerator::ripplePosition)
      .Method("GenerateRippleEffect", &RippleGenerator::GenerateRippleEffect);
}
