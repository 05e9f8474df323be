#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

// Position, rotation and scale of a scene object relative to its parent, and its place in the
// hierarchy. World values are derived from the chain of parents on demand.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return *owner_; }

  // Local pose.
  const glm::vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p);
  const glm::quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q);
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World pose.
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  // Product of the scales up the chain (exact for unrotated parents).
  glm::vec3 lossyScale() const;

  // The object's own axes in world space (unit length).
  glm::vec3 up() const;
  glm::vec3 right() const;
  glm::vec3 forward() const;

  glm::mat4 LocalMatrix() const;
  glm::mat4 WorldMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

  // Hierarchy. Children keep the order in which they were attached.
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  Transform& GetChild(std::size_t index) const { return *children_.at(index); }
  Transform* Find(std::string_view name) const;     // a direct child by name
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  // worldPositionStays keeps the world pose; otherwise the local pose is kept as it is.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t SiblingIndex() const;

  // Bumped on every change of this transform or of a parent's, so caches (physics bodies) can
  // tell when the game moved something.
  uint64_t version() const;

 private:
  friend class Scene;
  void Touch();

  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  uint64_t version_ = 1;
  mutable glm::mat4 worldMatrix_{1.0f};
  mutable uint64_t worldVersion_ = 0;  // version() never is 0: no matrix kept yet
};

// Euler angles in degrees, applied as roll about z, then pitch about x, then yaw about y.
glm::quat EulerToQuat(const glm::vec3& degrees);
// Inverse of EulerToQuat; each angle in [0, 360).
glm::vec3 QuatToEuler(const glm::quat& q);

}  // namespace engine
