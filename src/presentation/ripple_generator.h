#pragma once

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/render/material.h"
#include "engine/render/post_process_pass.h"

namespace engine {
class Registry;
}

// A full-screen ripple on the camera: a trigger sets the strength to MaxAmount, and every frame
// it is handed to the material and then multiplied by Friction (per frame, not per second).
class RippleGenerator : public engine::PostProcessPass {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::Material> RippleMaterial;
  float MaxAmount = 50;
  float Friction = 0.9f;
  glm::vec2 ripplePosition{0.0f};  // centre, in fractions of the screen from the lower left

  float Amount() const { return m_Amount; }
  void GenerateRippleEffect();

  engine::Material* PassMaterial() const override { return RippleMaterial.Get(); }
  Wave PassWave() const override;
  void OnCreate() override;
  void OnFrame() override;

 private:
  // The material's three parameters, found once: they are written every frame.
  struct Slots {
    float* amount = nullptr;
    float* centerX = nullptr;
    float* centerY = nullptr;
  };
  // The slots of the material set now (found again only when that changes); empty without one.
  Slots Resolved() const;
  mutable engine::Handle<engine::Material> m_SlotsOf;
  mutable Slots m_Slots;
  float m_Amount = 0;
};
