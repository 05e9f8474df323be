#include "engine/render/camera.h"
#include "engine/render/liquid_display.h"
#include "engine/scene/type_registration.h"

namespace engine {

void RegisterRenderTypes(Registry& r) {
  r.Add<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("backgroundColor", &Camera::backgroundColor);
  r.Add<LiquidDisplay>("LiquidDisplay")
      .Field("level", &LiquidDisplay::level)
      .Field("liquidColor", &LiquidDisplay::liquidColor);
}

}  // namespace engine
