#include "engine/render/drawn_poses.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"

namespace engine {
namespace {

// The same turn the short way round, so that a part of it stays a part of the turn.
glm::quat Short(glm::quat q) {
  return q.w < 0 ? -q : q;
}

}  // namespace

void DrawnPoses::Update(const Scene& scene, const std::vector<const RigidBody*>& bodies,
                        const std::vector<Follow>& follows) {
  if (&scene != scene_)
    tracks_.clear();  // another scene, perhaps at the same address: no history carries over
  scene_ = &scene;
  const int64_t steps = scene.PhysicsSteps();
  const float fraction = scene.PhysicsStepFraction();
  next_.clear();
  drawn_.clear();
  for (const RigidBody* body : bodies) {
    Track track;
    track.body = body;
    track.transform = &body->transform();
    track.position = track.transform->position();
    track.rotation = track.transform->rotation();
    track.steps = steps;
    const Track* last = nullptr;
    for (const Track& t : tracks_) {
      if (t.body == track.body) {
        last = &t;
        break;
      }
    }
    if (last) {
      const int64_t ran = steps - last->steps;
      if (ran > 0) {
        const glm::quat turn = Short(track.rotation * glm::conjugate(last->rotation));
        // Several steps in one frame: their mean.
        const float part = 1.0f / static_cast<float>(ran);
        track.moving = true;
        track.stepMove = (track.position - last->position) * part;
        track.stepTurn = ran == 1 ? turn : glm::slerp(glm::quat(1, 0, 0, 0), turn, part);
      } else if (track.position == last->position && track.rotation == last->rotation) {
        track.moving = last->moving;
        track.stepMove = last->stepMove;
        track.stepTurn = last->stepTurn;
      }
      // else the game placed it between steps: drawn where it was put.
    }
    if (track.moving && fraction > 0 && !body->IsSleeping()) {
      const glm::vec3 at = track.position + track.stepMove * fraction;
      const glm::quat turn = glm::slerp(glm::quat(1, 0, 0, 0), track.stepTurn, fraction);
      // Turned about the body's own position, then carried on.
      drawn_.push_back(
          {track.transform, glm::translate(glm::mat4(1.0f), at) * glm::mat4_cast(turn) *
                                glm::translate(glm::mat4(1.0f), -track.position)});
    }
    next_.push_back(track);
  }
  tracks_.swap(next_);
  // After every body, so that a follower finds where its leader is drawn.
  const std::size_t bodiesDrawn = drawn_.size();
  for (const Follow& f : follows) {
    const glm::mat4 offset = glm::translate(glm::mat4(1.0f), f.follower->DrawnShift(*this));
    auto same =
        std::find_if(drawn_.begin() + static_cast<std::ptrdiff_t>(bodiesDrawn), drawn_.end(),
                     [&](const Drawn& d) { return d.transform == f.transform; });
    if (same != drawn_.end())
      same->offset = offset;
    else
      drawn_.push_back({f.transform, offset});
  }
}

const glm::mat4* DrawnPoses::Offset(const Transform& t) const {
  if (drawn_.empty())
    return nullptr;
  for (const Transform* at = &t; at; at = at->parent()) {
    for (const Drawn& d : drawn_) {
      if (d.transform == at)
        return &d.offset;
    }
  }
  return nullptr;
}

glm::vec3 DrawnPoses::Shift(const Transform& t) const {
  const glm::mat4* offset = Offset(t);
  if (!offset)
    return glm::vec3(0.0f);
  const glm::vec3 at = t.position();
  return glm::vec3(*offset * glm::vec4(at, 1.0f)) - at;
}

glm::mat4 DrawnPoses::WorldMatrix(const Transform& t) const {
  const glm::mat4* offset = Offset(t);
  return offset ? *offset * t.WorldMatrix() : t.WorldMatrix();
}

}  // namespace engine
