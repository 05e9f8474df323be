#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class Registry;

// A label. Labels do not catch presses unless asked, so text over a touch area does not block it.
class Text : public Graphic {
 public:
  static void Register(Registry& registry);
  enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };

  Text() { raycastTarget = false; }

  std::string text;
  float fontSize = 32.0f;  // canvas units
  Alignment alignment = Alignment::MiddleCenter;
  // A rim and a drop shadow keep a label readable over any backdrop; a clear colour (alpha 0)
  // draws none. Both are sized as fractions of fontSize.
  glm::vec4 outlineColor{0.0f};
  float outlineWidth = 0.06f;
  glm::vec4 shadowColor{0.0f};
  float shadowOffset = 0.06f;
};

}  // namespace engine
