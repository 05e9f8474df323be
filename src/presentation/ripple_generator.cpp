#include "presentation/ripple_generator.h"
#include "engine/scene/registry.h"

void RippleGenerator::SetFloat(const char* name, float value) const {
  if (engine::Material* m = RippleMaterial.Get())
    m->SetFloat(name, value);
}

void RippleGenerator::GenerateRippleEffect() {
  m_Amount = MaxAmount;
  SetFloat("_CenterX", ripplePosition.x);
  SetFloat("_CenterY", ripplePosition.y);
  SetFloat("_Amount", m_Amount);
  m_Amount *= Friction;
}

void RippleGenerator::OnFrame() {
  SetFloat("_Amount", m_Amount);
  m_Amount *= Friction;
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
