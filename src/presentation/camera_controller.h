#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "util/current_instance.h"

namespace engine {
class Registry;
}

// Eases the camera rig toward a point at an offset from its target, optionally turning it and
// easing the field of view of the camera under it.
class CameraController : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  enum class UpdateMode { Frame = 0, PhysicsStep = 1, AfterFrame = 2 };
  enum class Method { Lerp = 0, SmoothDamp = 1 };
  enum FollowFlags : uint32_t { X = 1, Y = 2, Z = 4, AngleX = 8, AngleY = 16, AngleZ = 32 };
  enum class Space { World = 0, Self = 1 };

  bool enableFollow = true;
  engine::Handle<engine::SceneObject> target;
  engine::Handle<engine::Camera> child;
  UpdateMode updateMode = UpdateMode::Frame;
  float smoothSpeed = 5;
  glm::vec3 offset{0.0f};
  Space followSpace = Space::Self;
  Method method = Method::Lerp;
  FollowFlags followFlags = static_cast<FollowFlags>(X | Y | Z);

  // The controller created last and its camera; empty once they are destroyed.
  static CameraController* Instance() { return CurrentInstance<CameraController>::Get(); }
  static engine::Camera* Camera() { return CurrentInstance<engine::Camera>::Get(); }

  // While set, every movement update eases the child camera's field of view toward it.
  std::optional<float> FieldOfView() const { return m_FieldOfView; }
  void SetFieldOfView(std::optional<float> fov) { m_FieldOfView = fov; }

  float eulerOffsetY() const { return m_EulerOffsetY; }

  void OnCreate() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnAfterFrame() override;

 private:
  float DeltaTime() const;
  void UpdateMovement();

  std::optional<float> m_FieldOfView;
  float m_EulerOffsetY = 0;
};
