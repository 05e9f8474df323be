#include "engine/ui/rect_transform.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/scene/registry.h"
#include "engine/ui/canvas.h"

namespace engine {

glm::vec4 RectTransform::RootRect(const Canvas& canvas, const RectTransform* rect) {
  const glm::vec2 size = canvas.Size();
  if (canvas.renderMode == Canvas::RenderMode::ScreenSpace)
    return {0.0f, 0.0f, size.x, size.y};
  const glm::vec2 pivot = rect ? rect->pivot : glm::vec2(0.5f);
  // The canvas object's position is the origin, so the rectangle is laid around it by the pivot:
  // size (200, 100) with pivot (0.5, 0.5) gives (-100, -50, 200, 100).
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

glm::vec4 RectTransform::ChildRect(const SceneObject& object, const RectTransform* rect,
                                   const glm::vec4& parentRect) {
  if (rect) {
    const glm::vec2 origin(parentRect.x, parentRect.y);
    const glm::vec2 parentSize(parentRect.z, parentRect.w);
    const glm::vec2 boxMin = origin + rect->anchorMin * parentSize;
    const glm::vec2 boxMax = origin + rect->anchorMax * parentSize;
    // Worked through for a bar along the parent's top: parent (0, 0, 400, 800), anchors (0, 1) to
    // (1, 1), sizeDelta (-40, 100), pivot (0.5, 1), anchoredPosition (0, -20). The anchor box is
    // 400 wide and 0 high at y 800, size is (360, 100), pivotAt is (200, 780) and the result is
    // (20, 680, 360, 100).
    const glm::vec2 size = (boxMax - boxMin) + rect->sizeDelta;
    const glm::vec2 pivotAt = boxMin + (boxMax - boxMin) * rect->pivot + rect->anchoredPosition;
    const glm::vec2 lower = pivotAt - rect->pivot * size;
    return {lower.x, lower.y, size.x, size.y};
  }
  // A plain grouping object passes its parent's rectangle on, moved by its own local offset.
  const glm::vec3 offset = object.transform().localPosition();
  return {parentRect.x + offset.x, parentRect.y + offset.y, parentRect.z, parentRect.w};
}

glm::vec4 RectTransform::CanvasRectOf(const SceneObject& object) {
  const Canvas* own = object.GetComponent<Canvas>();
  // Only the outermost canvas starts a layout; a canvas nested in another is placed like an
  // ordinary child.
  if (own && own == Canvas::RootOf(object))
    return RootRect(*own, object.GetComponent<RectTransform>());
  const Transform* parent = object.transform().parent();
  if (!parent) {
    // Outside any canvas: laid out against the screen.
    return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  }
  return ChildRect(object, object.GetComponent<RectTransform>(), CanvasRectOf(parent->object()));
}

namespace {

glm::vec2 PivotPoint(const SceneObject& object, const glm::vec4& rect) {
  const RectTransform* rt = object.GetComponent<RectTransform>();
  const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
  return {rect.x + rect.z * pivot.x, rect.y + rect.w * pivot.y};
}

// The third coordinate of 1 makes the matrix's translation count.
glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) {
  return glm::vec2(m * glm::vec3(p, 1.0f));
}

}  // namespace

glm::mat3 RectTransform::LocalMotionOf(const SceneObject& object) {
  const Canvas* own = object.GetComponent<Canvas>();
  if (own && own == Canvas::RootOf(object))
    return glm::mat3(1.0f);
  const RectTransform* rect = object.GetComponent<RectTransform>();
  const Transform& t = object.transform();
  // The rectangle is only needed (and only found) when the element is moved, turned or scaled.
  const bool still = t.localScale().x == 1 && t.localScale().y == 1 &&
                     t.localRotation() == glm::quat(1, 0, 0, 0) &&
                     (!rect || (t.localPosition().x == 0 && t.localPosition().y == 0));
  return still ? glm::mat3(1.0f) : ChildMotion(object, rect, CanvasRectOf(object));
}

glm::mat3 RectTransform::ChildMotion(const SceneObject& object, const RectTransform* rect,
                                     const glm::vec4& ownRect) {
  const Transform& t = object.transform();
  const glm::vec3 s = t.localScale();
  const glm::quat& q = t.localRotation();
  // Without a RectTransform the offset is already in the rectangle from ChildRect, and counting it
  // here would move the object twice.
  const bool moved = rect && (t.localPosition().x != 0 || t.localPosition().y != 0);
  if (s.x == 1 && s.y == 1 && q == glm::quat(1, 0, 0, 0) && !moved)
    return glm::mat3(1.0f);
  // The turn as the canvas plane sees it: exact about the depth axis, foreshortened about the
  // others, which is how a flat element tilted out of the screen looks head on.
  const glm::mat3 r = glm::mat3_cast(q);
  glm::mat3 linear(1.0f);
  // Each column is where a unit step along x or y lands, with depth dropped. A 60 degree turn
  // about the y axis leaves the x column at cos 60 = 0.5, so the element looks half as wide.
  linear[0] = glm::vec3(glm::vec2(r[0]) * s.x, 0.0f);
  linear[1] = glm::vec3(glm::vec2(r[1]) * s.y, 0.0f);
  const glm::vec2 pivot = rect ? rect->pivot : glm::vec2(0.5f);
  const glm::vec2 c(ownRect.x + ownRect.z * pivot.x, ownRect.y + ownRect.w * pivot.y);
  const glm::vec2 offset = moved ? glm::vec2(t.localPosition()) : glm::vec2(0.0f);
  glm::mat3 m = linear;
  // The translation is chosen so that the pivot c lands on c + offset, which makes the turn and
  // scale act about the pivot. With scale 2, c (100, 50) and no offset it is (100, 50) - (200,
  // 100) = (-100, -50), and c maps to itself.
  m[2] = glm::vec3(c + offset - glm::vec2(linear * glm::vec3(c, 0.0f)), 1.0f);
  return m;
}

glm::mat3 RectTransform::MotionOf(const SceneObject& object) {
  const Canvas* own = object.GetComponent<Canvas>();
  const Transform* parent = object.transform().parent();
  if ((own && own == Canvas::RootOf(object)) || !parent)
    return LocalMotionOf(object);
  // The child's motion is applied first and the parent's after it, so a turned parent carries its
  // children round its own pivot. Swapping the factors would break that.
  return MotionOf(parent->object()) * LocalMotionOf(object);
}

bool RectTransform::WorldPivotOf(const SceneObject& object, glm::vec3& point) {
  const Canvas* canvas = Canvas::RootOf(object);
  // On a false return `point` is left as it was.
  if (!canvas || canvas->renderMode != Canvas::RenderMode::WorldSpace)
    return false;
  const glm::vec2 p = Apply(MotionOf(object), PivotPoint(object, CanvasRectOf(object)));
  point = glm::vec3(canvas->transform().WorldMatrix() * glm::vec4(p, 0.0f, 1.0f));
  return true;
}

glm::vec4 RectTransform::CanvasRect() const {
  return CanvasRectOf(gameObject());
}

glm::vec4 RectTransform::ScreenRect() const {
  const glm::vec4 rect = CanvasRect();
  const glm::mat3 motion = MotionOf(gameObject());
  glm::vec2 lo(rect.x, rect.y), hi(rect.x + rect.z, rect.y + rect.w);
  // A turned rectangle is no longer aligned to the axes, so the bounds of its four moved corners
  // are taken: a 100 by 100 square turned 45 degrees about the depth axis gives bounds about 141
  // wide and high.
  if (motion != glm::mat3(1.0f)) {
    const glm::vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    lo = hi = Apply(motion, corners[0]);
    for (const glm::vec2& k : corners) {
      lo = glm::min(lo, Apply(motion, k));
      hi = glm::max(hi, Apply(motion, k));
    }
  }
  const glm::vec4 shown(lo, hi - lo);
  const Canvas* canvas = Canvas::RootOf(gameObject());
  // Scaling position and size alike is right because a screen-space canvas has its origin at the
  // screen's corner; for world space the factor is 1.
  return canvas ? shown * canvas->ScaleFactor() : shown;
}

bool RectTransform::ContainsScreenPoint(const glm::vec2& point) const {
  const glm::mat3 motion = MotionOf(gameObject());
  if (motion == glm::mat3(1.0f)) {
    const glm::vec4 r = ScreenRect();
    return point.x >= r.x && point.x <= r.x + r.z && point.y >= r.y && point.y <= r.y + r.w;
  }
  const Canvas* canvas = Canvas::RootOf(gameObject());
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  // An element squashed to nothing cannot be hit.
  if (scale <= 0 || std::fabs(glm::determinant(motion)) < 1e-12f)
    return false;
  // The point is taken back to the unmoved layout instead of being tested against ScreenRect,
  // whose bounds also cover the empty corners around a turned element. The division comes first
  // because the motion is in canvas units, not pixels.
  const glm::vec2 p = Apply(glm::inverse(motion), point / scale);
  const glm::vec4 r = CanvasRect();
  return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

// The computed screen rectangle shows in dumps; the scene file cannot set it.
template <>
struct FieldCodec<RectTransform::ScreenRectField> {
  static constexpr const char* kName = "rect";
  static void Read(const Json&, RectTransform::ScreenRectField&, LoadContext&) {
    throw FieldError("is computed from the anchors and cannot be set");
  }
  static void Write(const RectTransform::ScreenRectField& v, Json& out) {
    FieldCodec<glm::vec4>::Write(v.Value(), out);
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
