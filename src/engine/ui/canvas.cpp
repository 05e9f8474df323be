#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/platform/screen.h"
#include "engine/scene/registry.h"
#include "engine/ui/pointer_router.h"
#include "engine/ui/rect_transform.h"

namespace engine {

float Canvas::ScaleFactor() const {
  if (renderMode != RenderMode::ScreenSpace || referenceResolution.x <= 0.0f)
    return 1.0f;
  const float byWidth = static_cast<float>(Screen::width()) / referenceResolution.x;
  if (referenceResolution.y <= 0.0f)
    return byWidth;
  // The layout fits whichever way the screen is narrower than the reference, so a landscape
  // window keeps the whole portrait layout in view instead of cropping its top and bottom.
  return std::min(byWidth, static_cast<float>(Screen::height()) / referenceResolution.y);
}

glm::vec2 Canvas::Size() const {
  if (renderMode == RenderMode::ScreenSpace) {
    const float scale = ScaleFactor();
    return glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) /
           scale;
  }
  const RectTransform* rect = gameObject().GetComponent<RectTransform>();
  return rect ? rect->sizeDelta : glm::vec2(0.0f);
}

Canvas* Canvas::RootOf(const SceneObject& object) {
  Canvas* root = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (Canvas* c = t->object().GetComponent<Canvas>())
      root = c;
  }
  return root;
}

void Canvas::OnCreate() {
  // The router has to exist before the first frame's input arrives.
  scene().GetSystem<PointerRouter>();
}

void Canvas::Register(Registry& r) {
  r.Add<Canvas>("Canvas")
      .Enum("renderMode", &Canvas::renderMode, {"ScreenSpace", "WorldSpace"})
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("referenceResolution", &Canvas::referenceResolution);
}

}  // namespace engine
