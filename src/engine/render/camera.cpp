#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/scene/registry.h"

namespace engine {

float Camera::aspect() const {
  const float screen = Screen::aspect();
  if (maxAspect > 0 && screen > maxAspect)
    return maxAspect;
  if (minAspect > 0 && screen < minAspect)
    return minAspect;
  return screen;
}

glm::ivec4 Camera::PixelRect(glm::ivec2 size) const {
  if (size.x <= 0 || size.y <= 0)
    return {0, 0, size.x, size.y};
  const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
  if (maxAspect > 0 && w > maxAspect * h) {
    const int pw = std::max(1, static_cast<int>(std::lround(maxAspect * h)));
    return {(size.x - pw) / 2, 0, pw, size.y};
  }
  if (minAspect > 0 && w < minAspect * h) {
    const int ph = std::max(1, static_cast<int>(std::lround(w / minAspect)));
    return {0, (size.y - ph) / 2, size.x, ph};
  }
  return {0, 0, size.x, size.y};
}

glm::mat4 Camera::ViewProjection(float aspect) const {
  const Transform& t = transform();
  const glm::mat4 world =
      glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // The flip stands on the left, so it acts after the point has reached camera space. The object's
  // scale is left out of `world`, so it cannot distort the view.
  const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
  // The clamps keep the matrix finite for odd settings: a near plane of zero or a far plane not
  // beyond the near one would divide by zero.
  const glm::mat4 proj = glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)),
                                          aspect > 0 ? aspect : 1.0f, std::max(nearClip, 1e-3f),
                                          std::max(farClip, nearClip + 1e-2f));
  return proj * view;
}

glm::vec2 Camera::WorldToViewport(const glm::vec3& point) const {
  const glm::vec4 clip = ViewProjection(aspect()) * glm::vec4(point, 1.0f);
  // Written as a negated test so that a NaN also ends here.
  if (!(clip.w > 1e-6f))
    return {0.5f, 0.5f};  // behind the camera: nowhere on screen to aim at
  // Fractions of the picture, then of the whole screen, which may hold bars beside it.
  const glm::vec2 inPicture = glm::vec2(clip) / clip.w * 0.5f + 0.5f;
  const glm::ivec2 screen(Screen::width(), Screen::height());
  const glm::ivec4 picture = PixelRect(screen);
  if (screen.x <= 0 || screen.y <= 0)
    return inPicture;
  return (glm::vec2(picture.x, picture.y) + inPicture * glm::vec2(picture.z, picture.w)) /
         glm::vec2(screen);
}

Camera* Camera::Main() {
  Scene* scene = Scene::Current();
  return scene ? Main(*scene) : nullptr;
}

Camera::Camera() : cameras_(Context::Current().Get<Cameras>()) {
  cameras_.all.push_back(this);
}

Camera::~Camera() {
  std::vector<Camera*>& all = cameras_.all;
  all.erase(std::find(all.begin(), all.end(), this));
}

Camera* Camera::Main(const Scene& scene) {
  // The usual scene has one camera in play, or one tagged: found among the cameras alone.
  Camera* tagged = nullptr;
  Camera* untagged = nullptr;
  int taggedCount = 0, untaggedCount = 0;
  for (Camera* cam : scene.context().Get<Cameras>().all) {
    if (!cam->isActiveAndEnabled() || &cam->scene() != &scene)
      continue;
    if (cam->object().CompareTag("MainCamera")) {
      tagged = cam;
      ++taggedCount;
    } else {
      untagged = cam;
      ++untaggedCount;
    }
  }
  if (taggedCount == 1)
    return tagged;
  if (taggedCount == 0 && untaggedCount <= 1)
    return untagged;
  // Several that could be it: the first of them in the scene's order.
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
      .Field("maxAspect", &Camera::maxAspect)
      .Field("minAspect", &Camera::minAspect)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("backgroundMaterial", &Camera::backgroundMaterial);
}

}  // namespace engine
