/*
 * Plays a curve once on one component of the object's local transform. StartAnimating sets the
 * clock; OnFrame advances it, turns it into a curve value and writes that, and the run ends by
 * itself at animationTime. Starting writes nothing to the transform: the first value arrives with
 * the next OnFrame.
 */
#include "presentation/transform_animator.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/scene/registry.h"
#include "util/curve_editor_attribute.h"
#include "util/range_codecs.h"

void TransformAnimator::StartAnimating() {
  m_IsAnimating = true;
  // timeOffset is a fraction of the run: 0.25 with an animationTime of 2 starts the clock at 0.5
  // seconds.
  m_Timer = timeOffset * animationTime;
}

void TransformAnimator::StopAnimating() {
  m_Timer = 0;
  m_IsAnimating = false;
}

void TransformAnimator::OnCreate() {
  if (animateOnAwake)
    StartAnimating();
}

void TransformAnimator::OnFrame() {
  if (!m_IsAnimating)
    return;
  m_Timer += engine::Time::DeltaTime();
  // The last frame is held to the end and still written below: a clock of 1.9 plus 0.2 against 2
  // gives t = 1, not 1.05.
  if (m_Timer >= animationTime) {
    m_IsAnimating = false;
    m_Timer = animationTime;
  }
  // A zero-length run shows its end value at once rather than dividing by zero.
  const float t = animationTime > 0 ? m_Timer / animationTime : 1.0f;
  const float v = valueRange.Lerp(animationCurve.Evaluate(t));
  // Axis numbers X, Y, Z as 0, 1, 2, which are glm's component indices; the cases below change
  // that one component and write the others back as read.
  const auto axis = static_cast<int>(affectedAxis);
  engine::Transform& tr = transform();
  switch (targetProperty) {
    case TransformProperty::None:
      break;
    case TransformProperty::Position: {
      glm::vec3 p = tr.localPosition();
      p[axis] = v;
      tr.SetLocalPosition(p);
      break;
    }
    case TransformProperty::Rotation: {
      glm::vec3 e = tr.localEulerAngles();
      e[axis] = v;
      tr.SetLocalEulerAngles(e);
      break;
    }
    case TransformProperty::Scale: {
      glm::vec3 s = tr.localScale();
      s[axis] = v;
      tr.SetLocalScale(s);
      break;
    }
  }
}

void TransformAnimator::Register(engine::Registry& r) {
  r.Add<TransformAnimator>("TransformAnimator")
      .Enum("targetProperty", &TransformAnimator::targetProperty,
            {"None", "Position", "Rotation", "Scale"})
      .Enum("affectedAxis", &TransformAnimator::affectedAxis, {"X", "Y", "Z"})
      .Field("timeOffset", &TransformAnimator::timeOffset)
      .Field("animateOnAwake", &TransformAnimator::animateOnAwake)
      .Field("animationTime", &TransformAnimator::animationTime)
      .Field("valueRange", &TransformAnimator::valueRange)
      .Field("animationCurve", &TransformAnimator::animationCurve)
      .Required()
      .Attribute(Mirthwell::CurveEditorAttribute(0, 0, 1, 1))
      .Method("StartAnimating", &TransformAnimator::StartAnimating)
      .Method("StopAnimating", &TransformAnimator::StopAnimating);
}
