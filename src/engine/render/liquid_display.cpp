#include "engine/render/liquid_display.h"

#include <algorithm>
#include <cmath>

namespace engine {

void LiquidDisplay::SetLevel(float fill) {
  level = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
}

}  // namespace engine
