#include "engine/render/liquid_display.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <cmath>

namespace engine {

void LiquidDisplay::SetLevel(float fill) {
  level = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
}

void LiquidDisplay::Register(Registry& r) {
  r.Add<LiquidDisplay>("LiquidDisplay")
      .Field("level", &LiquidDisplay::level)
      .Field("liquidColor", &LiquidDisplay::liquidColor);
}

}  // namespace engine
