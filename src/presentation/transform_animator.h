#pragma once

#include "engine/core/component.h"
#include "presentation/transform_property.h"
#include "util/animation_curve.h"
#include "util/axis.h"
#include "util/min_max.h"

namespace engine {
class Registry;
}

// Drives one axis of the local position, Euler angles or scale along a curve over
// `animationTime`, once: the curve maps normalised time to a fraction of `valueRange`.
class TransformAnimator : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  TransformProperty targetProperty = TransformProperty::None;
  Axis affectedAxis = Axis::X;
  float timeOffset = 0;
  bool animateOnAwake = true;
  float animationTime = 1;
  Mirthwell::MinMax valueRange{0, 0};
  Mirthwell::AnimationCurve animationCurve;

  bool IsAnimating() const { return m_IsAnimating; }
  float Timer() const { return m_Timer; }
  // Starts (or restarts) from timeOffset × animationTime.
  void StartAnimating();
  // Stops where it is; the transform keeps the last value written.
  void StopAnimating();

  void OnCreate() override;
  void OnFrame() override;

 private:
  float m_Timer = 0;
  bool m_IsAnimating = false;
};
