/*
 * Computes how much of an image's screen rectangle is filled, and registers its fields on top of
 * Graphic's.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/scene/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

float Image::ClampedFill() const {
  // NaN from a broken scene value reads as empty rather than poisoning the geometry.
  return fillAmount > 0.0f ? std::min(fillAmount, 1.0f) : 0.0f;
}

glm::vec4 Image::FilledScreenRect() const {
  const RectTransform* rect = gameObject().GetComponent<RectTransform>();
  if (!rect)
    return glm::vec4(0.0f);
  glm::vec4 r = rect->ScreenRect();
  const float fill = ClampedFill();
  // The axis picks x or y in r[axis] and the matching width or height in r[2 + axis].
  const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
  const float full = r[2 + axis];
  r[2 + axis] = full * fill;
  // Filling from the far end keeps that edge in place: x 100, width 200 and fill 0.25 give width
  // 50, and x moves to 100 + 200 - 50 = 250.
  if (fillOrigin != 0)
    r[axis] += full - r[2 + axis];
  return r;
}

void Image::Register(Registry& r) {
  r.Add<Image>("Image")
      .Inherit<Graphic>()
      .Field("fillAmount", &Image::fillAmount)
      .Enum("fillMethod", &Image::fillMethod, {"Horizontal", "Vertical"})
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("cornerRadius", &Image::cornerRadius)
      .Enum("icon", &Image::icon,
            {"None", "Check", "Vibration", "VibrationOff", "Speaker", "SpeakerOff"})
      .Field("iconColor", &Image::iconColor);
}

}  // namespace engine
