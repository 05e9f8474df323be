/*
 * Times the fade of a switched-off element: OnEnable and OnDisable record the state, FadingAlpha
 * computes from it on demand.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/scene/registry.h"

namespace engine {

void CanvasGroup::Register(Registry& r) {
  r.Add<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("fadeOut", &CanvasGroup::fadeOut);
}

void CanvasGroup::OnEnable() {
  shownFrame_ = Time::FrameCount();
  hiddenAt_ = -1;
}

void CanvasGroup::OnDisable() {
  // Shown and hidden within one frame (the panels sorted out at load) was never seen.
  if (fadeOut > 0 && shownFrame_ >= 0 && Time::FrameCount() > shownFrame_) {
    hiddenAt_ = Time::UnscaledNow();
    alphaAtHide_ = std::clamp(alpha, 0.0f, 1.0f);
  }
  shownFrame_ = -1;
}

float CanvasGroup::FadingAlpha() const {
  if (hiddenAt_ < 0 || fadeOut <= 0)
    return 0;
  const float t = static_cast<float>(Time::UnscaledNow() - hiddenAt_) / fadeOut;
  // Falls fast, then eases out: with alphaAtHide_ 0.8 and fadeOut 0.5, after 0.25 s t is 0.5 and
  // the result 0.8 * 0.5 * 0.5 = 0.2.
  return t >= 1 ? 0 : alphaAtHide_ * (1 - t) * (1 - t);
}

}  // namespace engine
