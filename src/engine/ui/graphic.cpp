/*
 * Tests whether a graphic takes a press at a screen point, and registers the fields its subclasses
 * inherit.
 */
#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/scene/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

bool Graphic::CatchesPointAt(const glm::vec2& screenPoint) const {
  if (!raycastTarget || !isActiveAndEnabled())
    return false;
  const Canvas* canvas = Canvas::RootOf(gameObject());
  // A world-space canvas is refused because its rectangles are in canvas units, which cannot be
  // compared with a screen point.
  if (!canvas || !canvas->isActiveAndEnabled() ||
      canvas->renderMode != Canvas::RenderMode::ScreenSpace)
    return false;
  // Without a RectTransform there is no area to hit, so the graphic catches nothing.
  const RectTransform* rect = gameObject().GetComponent<RectTransform>();
  return rect && rect->ContainsScreenPoint(screenPoint);
}

// The fields every graphic shares; the scene file names them on the concrete type.
void Graphic::Register(Registry& r) {
  r.AddBase<Graphic>("Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
