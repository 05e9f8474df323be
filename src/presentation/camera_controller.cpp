#include "presentation/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/scene/registry.h"
#include "util/enum_mask_attribute.h"

namespace {

// Eases angle a toward b by t along the shorter way round; the result is not wrapped.
float EaseAngle(float a, float b, float t) {
  // From 350 to 10 the difference is -340, which becomes 20, so half way gives 360. From 10 to 350
  // it is 340, which becomes -20, so half way gives 0. A difference of exactly 180 turns in the
  // positive direction.
  float d = std::fmod(b - a, 360.0f);
  if (d < 0)
    d += 360.0f;
  if (d > 180.0f)
    d -= 360.0f;
  return a + d * t;
}

}  // namespace

void CameraController::OnCreate() {
  if (engine::Camera* camera = child.Get())
    CurrentInstance<engine::Camera>::Publish(*camera, *camera);
  else
    CurrentInstance<engine::Camera>::Clear();
  CurrentInstance<CameraController>::Publish(*this, *this);
  m_EulerOffsetY = transform().eulerAngles().y;
}

void CameraController::OnFrame() {
  if (updateMode == UpdateMode::Frame)
    UpdateMovement();
}

void CameraController::OnPhysicsStep() {
  if (updateMode == UpdateMode::PhysicsStep)
    UpdateMovement();
}

void CameraController::OnAfterFrame() {
  if (updateMode == UpdateMode::AfterFrame)
    UpdateMovement();
}

float CameraController::DeltaTime() const {
  // The step length has to match the callback that runs the update, or the easing speed would be
  // wrong.
  return updateMode == UpdateMode::PhysicsStep ? engine::Time::FixedDeltaTime()
                                               : engine::Time::FrameDeltaTime();
}

void CameraController::UpdateMovement() {
  // At speed 5 a step of 0.02 s closes a tenth of the gap. The clamp stops a long frame from
  // overshooting the goal and a negative speed from moving away from it.
  const float t = std::clamp(DeltaTime() * smoothSpeed, 0.0f, 1.0f);

  // Done before the follow check, so the view still eases with no target or with following off.
  if (m_FieldOfView) {
    if (engine::Camera* camera = child.Get())
      camera->fieldOfView += (*m_FieldOfView - camera->fieldOfView) * t;
  }

  engine::SceneObject* followed = target.Get();
  if (!followed || !enableFollow)
    return;

  const engine::Transform& targetTransform = followed->transform();
  glm::vec3 goal = targetTransform.position();
  // In Self space the offset turns with the target, so the rig keeps its place relative to the way
  // the target faces; in World space it keeps a fixed direction.
  goal += followSpace == Space::World ? offset : targetTransform.rotation() * offset;

  engine::Transform& rig = transform();
  glm::vec3 c = rig.position();
  rig.SetPosition(c + (goal - c) * t);

  glm::vec3 targetEuler = targetTransform.eulerAngles();
  glm::vec3 euler = rig.eulerAngles();
  if (followFlags & AngleX)
    euler.x = EaseAngle(euler.x, targetEuler.x, t);
  if (followFlags & AngleY)
    euler.y = EaseAngle(euler.y, targetEuler.y + m_EulerOffsetY, t);
  if (followFlags & AngleZ)
    euler.z = EaseAngle(euler.z, targetEuler.z, t);
  // Axes whose flag is not set are written back as they were read.
  rig.SetEulerAngles(euler);
}

void CameraController::Register(engine::Registry& r) {
  r.Add<CameraController>("CameraController")
      .Field("enableFollow", &CameraController::enableFollow)
      .Field("target", &CameraController::target)
      .Field("child", &CameraController::child)
      .Enum("updateMode", &CameraController::updateMode, {"Frame", "PhysicsStep", "AfterFrame"})
      .Field("smoothSpeed", &CameraController::smoothSpeed)
      .Field("offset", &CameraController::offset)
      .Enum("followSpace", &CameraController::followSpace, {"World", "Self"})
      .Enum("method", &CameraController::method, {"Lerp", "SmoothDamp"})
      .Flags("followFlags", &CameraController::followFlags,
             {{"X", CameraController::X},
              {"Y", CameraController::Y},
              {"Z", CameraController::Z},
              {"AngleX", CameraController::AngleX},
              {"AngleY", CameraController::AngleY},
              {"AngleZ", CameraController::AngleZ}})
      .Attribute(EnumMaskAttribute())
      .Property("FieldOfView", &CameraController::FieldOfView, &CameraController::SetFieldOfView);
}
