/*
 * Exposes a light's colour, intensity and ambient term to the registry under fixed field names.
 */
#include "engine/render/light.h"

#include "engine/scene/registry.h"

namespace engine {

void Light::Register(Registry& r) {
  r.Add<Light>("Light")
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("ambient", &Light::ambient);
}

}  // namespace engine
