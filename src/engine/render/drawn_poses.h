#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.h"

namespace engine {

class Scene;
class Transform;
class RigidBody;

class DrawnPoses;

// A component that places its object each frame from the pose of another object that it does not
// hang under (a bar floating over a bottle). The window draws its object, and what is under it,
// moved by its shift, so the two move together on every frame. Of several followers on one
// object the last in its component order decides, so one that places the object more finely can
// stand after one that only keeps it at an offset.
class DrawnFollower {
 public:
  // How far from where it stands the object is drawn, given where `poses` draws the bodies.
  virtual glm::vec3 DrawnShift(const DrawnPoses& poses) const = 0;

 protected:
  ~DrawnFollower() = default;
};

// Where the window draws each physics body between fixed steps. A display whose frames do not
// fall on step boundaries would show one step's pose twice (a fast display) or skip one (a slow
// frame). Each body is drawn carried on past its newest pose along its last step's motion, by the
// frame's leftover fraction of a step. Carrying on rather than blending the two newest poses
// keeps the newest pose on screen at once: the step that launches a bottle shows on the frame
// that ran it, and a frame that ends on a step boundary draws the physics pose exactly.
// Reads the scene only; the physics state and everything the game reads are left as they are.
class DrawnPoses {
 public:
  struct Follow {
    const Transform* transform;
    const DrawnFollower* follower;
  };
  // Once per drawn frame, after the scene's frame, with its simulated bodies and the objects that
  // follow others.
  void Update(const Scene& scene, const std::vector<const RigidBody*>& bodies,
              const std::vector<Follow>& follows = {});
  // The move from where `t` is to where it is drawn: that of the nearest body at or above it, or
  // null when it is drawn where it is.
  const glm::mat4* Offset(const Transform& t) const;
  // The drawn world matrix of `t`.
  glm::mat4 WorldMatrix(const Transform& t) const;
  // From where `t` stands to where it is drawn.
  glm::vec3 Shift(const Transform& t) const;

 private:
  struct Track {
    Handle<const RigidBody> body;
    const Transform* transform = nullptr;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    int64_t steps = 0;  // the scene's step count when the pose above was read
    // One step's motion, world frame; unknown for a body first seen or moved by the game.
    bool moving = false;
    glm::vec3 stepMove{0.0f};
    glm::quat stepTurn{1, 0, 0, 0};
  };
  struct Drawn {
    const Transform* transform;
    glm::mat4 offset;
  };
  const Scene* scene_ = nullptr;
  std::vector<Track> tracks_, next_;
  std::vector<Drawn> drawn_;
};

}  // namespace engine
