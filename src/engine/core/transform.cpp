/*
 * Stores a local pose per node and derives world values by walking up the parents. Points,
 * rotations and scales are computed afresh on request, while the world matrix is cached against a
 * version summed over the chain. World setters convert into the parent's space and go through the
 * local setters, which bump the version. Reparenting relinks the node, optionally refits its local
 * pose, and then notifies the owning object.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"

namespace engine {
namespace {

// Brings an angle into [0, 360): -90 becomes 270 and 725 becomes 5.
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0)
    d += 360.0f;
  // fmod of a tiny negative angle plus 360 rounds to exactly 360.
  if (d >= 360.0f)
    d = 0;
  return d;
}

}  // namespace

glm::quat EulerToQuat(const glm::vec3& degrees) {
  glm::vec3 r = glm::radians(degrees);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor acts first. QuatToEuler reads matrix entries that hold for this order
  // only, so the two must change together.
  return glm::normalize(qy * qx * qz);
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
  // Rotation matrix R = Ry * Rx * Rz; read the angles back from its entries.
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m[col][row]; R(1,2) = -sin(x).
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, where asin would return NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  // Pitch comes back between -90 and 90 before wrapping, so angles may differ from those put in:
  // (120, 0, 0) returns as about (60, 180, 180), the same rotation.
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999999f) {
    y = std::atan2(m[2][0], m[2][2]);  // R(0,2), R(2,2)
    z = std::atan2(m[0][1], m[1][1]);  // R(1,0), R(1,1)
  } else {
    // Gimbal lock: yaw and roll share one axis; put it all in yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

void Transform::Touch() {
  ++version_;
}

uint64_t Transform::version() const {
  // Summing the chain lets a parent's change reach its descendants without visiting them: own 3
  // plus parent 5 gives 8, and 9 once the parent moves.
  return parent_ ? version_ + parent_->version() : version_;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  Touch();
}

void Transform::SetLocalRotation(const glm::quat& q) {
  localRotation_ = glm::normalize(q);
  Touch();
}

void Transform::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  Touch();
}

glm::vec3 Transform::localEulerAngles() const {
  return QuatToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
  SetLocalRotation(EulerToQuat(d));
}

glm::mat4 Transform::LocalMatrix() const {
  // Scale applies first, then rotation, then translation, the same order as TransformPoint.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 Transform::WorldMatrix() const {
  // Kept until this transform or a parent changes: the bars, the liquids and the renderer ask
  // for the same matrices many times a frame. The product is the same as a fresh one, bit for
  // bit, so nothing placed from it moves.
  const uint64_t now = version();
  if (worldVersion_ != now) {
    worldMatrix_ = parent_ ? parent_->WorldMatrix() * LocalMatrix() : LocalMatrix();
    worldVersion_ = now;
  }
  return worldMatrix_;
}

glm::vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

glm::quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
  // Solves parent * local = q for the local rotation.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

glm::vec3 Transform::eulerAngles() const {
  return QuatToEuler(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& d) {
  SetRotation(EulerToQuat(d));
}

glm::vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::up() const {
  return rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Transform::right() const {
  return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::forward() const {
  return rotation() * glm::vec3(0, 0, 1);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  glm::vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  // Undoes TransformPoint in reverse, outermost ancestor first: subtract the position, unrotate,
  // then divide by the scale. An axis scaled to zero yields 0 instead of a division by zero.
  glm::vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  glm::vec3 unrotated = glm::inverse(localRotation_) * (p - localPosition_);
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

Transform* Transform::Find(std::string_view name) const {
  // With duplicate names, the child attached first wins.
  for (Transform* c : children_) {
    if (c->object().name() == name)
      return c;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor)
      return true;
  }
  return false;
}

std::size_t Transform::SiblingIndex() const {
  // A root also gets 0, the same as a first child.
  if (!parent_)
    return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<std::size_t>(it - parent_->children_.begin());
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_)
    return;
  assert(!parent || !parent->IsChildOf(*this));
  // Still refuses the cycle where assert is compiled out. IsChildOf counts the node itself, so
  // parenting to itself is refused too.
  if (parent && parent->IsChildOf(*this))
    return;  // would make a cycle
  // World values must be read while the old parent is still linked. The version is the whole sum:
  // own 3 under a parent at 10 gives 13, so version_ becomes 14 and even a move to the root cannot
  // match a matrix cached earlier.
  uint64_t before = version();
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_)
    parent_->children_.push_back(this);
  if (worldPositionStays) {
    // The setters convert through parent_, so they must run after the new link is made.
    SetPosition(worldPos);
    SetRotation(worldRot);
    glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    // Divides out the new parent's scale: world 4 under a parent at 2 gives local 2. Written
    // directly, since version_ is set just below.
    localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                   safeDiv(worldScale.z, ps.z)};
  }
  // Keep the version rising across the switch of parent chains.
  version_ = before + 1;
  // Comes last because this can activate or deactivate components, which should find the links,
  // pose and version already settled.
  owner_->OnParentChanged();
}

}  // namespace engine
