#include "engine/render/camera.h"

#include "engine/core/scene.h"
#include "engine/platform/screen.h"
#include "engine/scene/registry.h"

namespace engine {

float Camera::aspect() const {
  return Screen::aspect();
}

Camera* Camera::Main() {
  Scene* scene = Scene::Current();
  return scene ? Main(*scene) : nullptr;
}

Camera* Camera::Main(const Scene& scene) {
  Camera* first = nullptr;
  for (Component* c : scene.AllComponents()) {
    auto* cam = dynamic_cast<Camera*>(c);
    if (!cam || !cam->isActiveAndEnabled())
      continue;
    if (cam->object().CompareTag("MainCamera"))
      return cam;
    if (!first)
      first = cam;
  }
  return first;
}

void Camera::Register(Registry& r) {
  r.Add<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("backgroundMaterial", &Camera::backgroundMaterial);
}

}  // namespace engine
