#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

// A label. Labels do not catch presses unless asked, so text over a touch area does not block it.
class Text : public Graphic {
 public:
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
};

}  // namespace engine
