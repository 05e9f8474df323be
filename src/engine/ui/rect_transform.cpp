#include "engine/ui/rect_transform.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/scene/registry.h"
#include "engine/ui/canvas.h"

namespace engine {

glm::vec4 RectTransform::CanvasRectOf(const SceneObject& object) {
  const Canvas* own = object.GetComponent<Canvas>();
  if (own && own == Canvas::RootOf(object)) {
    const glm::vec2 size = own->Size();
    if (own->renderMode == Canvas::RenderMode::ScreenSpace)
      return {0.0f, 0.0f, size.x, size.y};
    const RectTransform* rect = object.GetComponent<RectTransform>();
    const glm::vec2 pivot = rect ? rect->pivot : glm::vec2(0.5f);
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  }
  const Transform* parent = object.transform().parent();
  if (!parent) {
    // Outside any canvas: laid out against the screen.
    return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  }
  const glm::vec4 parentRect = CanvasRectOf(parent->object());
  if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
    const glm::vec2 origin(parentRect.x, parentRect.y);
    const glm::vec2 parentSize(parentRect.z, parentRect.w);
    const glm::vec2 boxMin = origin + rect->anchorMin * parentSize;
    const glm::vec2 boxMax = origin + rect->anchorMax * parentSize;
    const glm::vec2 size = (boxMax - boxMin) + rect->sizeDelta;
    const glm::vec2 pivotAt = boxMin + (boxMax - boxMin) * rect->pivot + rect->anchoredPosition;
    const glm::vec2 lower = pivotAt - rect->pivot * size;
    return {lower.x, lower.y, size.x, size.y};
  }
  // A plain grouping object passes its parent's rectangle on, moved by its own local offset.
  const glm::vec3 offset = object.transform().localPosition();
  return {parentRect.x + offset.x, parentRect.y + offset.y, parentRect.z, parentRect.w};
}

glm::vec4 RectTransform::CanvasRect() const {
  return CanvasRectOf(gameObject());
}

glm::vec4 RectTransform::ScreenRect() const {
  const glm::vec4 rect = CanvasRect();
  const Canvas* canvas = Canvas::RootOf(gameObject());
  return canvas ? rect * canvas->ScaleFactor() : rect;
}

bool RectTransform::ContainsScreenPoint(const glm::vec2& point) const {
  const glm::vec4 r = ScreenRect();
  return point.x >= r.x && point.x <= r.x + r.z && point.y >= r.y && point.y <= r.y + r.w;
}

// The computed screen rectangle shows in dumps; the scene file cannot set it.
template <>
struct FieldCodec<RectTransform::ScreenRectField> {
  static constexpr const char* kName = "rect";
  static void Read(const Json&, RectTransform::ScreenRectField&, LoadContext&) {
    throw FieldError("is computed from the anchors and cannot be set");
  }
  static Json Write(const RectTransform::ScreenRectField& v) {
    return FieldCodec<glm::vec4>::Write(v.Value());
  }
  static void Copy(const RectTransform::ScreenRectField&, RectTransform::ScreenRectField&,
                   const RemapFn&) {}
};

void RectTransform::Register(Registry& r) {
  r.Add<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("pivot", &RectTransform::pivot)
      .Field("screenRect", &RectTransform::screenRect);
}

}  // namespace engine
