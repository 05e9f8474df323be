#pragma once

#include "engine/ui/graphic.h"

namespace engine {

class Registry;

// A filled rectangle. fillAmount 0..1 shows that share of it, growing from fillOrigin
// (0: left or bottom, 1: right or top) along fillMethod.
class Image : public Graphic {
 public:
  static void Register(Registry& registry);
  enum class FillMethod { Horizontal, Vertical };
  // A symbol drawn in iconColor over the image's own fill, scaled to its shorter side. The
  // "Off" forms are struck through, for the off state of a switch.
  enum class Icon { None, Check, Vibration, VibrationOff, Speaker, SpeakerOff };

  float fillAmount = 1.0f;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float cornerRadius = 0.0f;  // canvas units; 0 draws square corners
  Icon icon = Icon::None;
  glm::vec4 iconColor{1.0f};

  // fillAmount clamped to 0..1 (the scene may hold anything).
  float ClampedFill() const;
  // The part of the screen rectangle that the fill covers.
  glm::vec4 FilledScreenRect() const;
};

}  // namespace engine
