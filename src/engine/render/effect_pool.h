#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.h"

namespace engine {

class ParticleSystem;
class Scene;
class SceneObject;

// Copies of a one-off effect, made once at load and brought back to life at each use, so the
// frame that plays one pays for no copy, no allocation and no destroy. The effect is a template
// whose root ParticleSystem removes it when done; a kept copy goes back to sleep instead, in the
// frame its root system has run dry. Copies draw in the scene's order, so a new effect takes a
// kept copy only when that copy comes after every live one; otherwise (many effects at once)
// it is a fresh copy that removes itself when done. Either way the picture, and each system's
// draw from the game's generator, are those of fresh copies, and nothing grows with time.
class EffectPool {
 public:
  // `copies` sleeping copies of `effect`; none when its root has no ParticleSystem that removes
  // it when done (then every Play makes a fresh copy).
  void Fill(Scene& scene, SceneObject& effect, int copies);
  void Play(const glm::vec3& position, const glm::quat& rotation);
  // Puts back to sleep the copies whose effect is over: once a frame, after the effects' frame.
  void Reclaim();

  std::size_t size() const { return slots_.size(); }
  int live() const;   // kept copies showing now
  int loose() const;  // fresh copies made since no kept one fitted, still showing

 private:
  struct Slot {
    Handle<SceneObject> copy;
    Handle<ParticleSystem> root;
    std::vector<Handle<ParticleSystem>> systems;  // the copy's, in the order they are created
    bool used = false;
    bool live = false;
  };
  void Wake(Slot& slot, const glm::vec3& position, const glm::quat& rotation);

  Scene* scene_ = nullptr;
  Handle<SceneObject> effect_;
  std::vector<Slot> slots_;
  std::vector<Handle<SceneObject>> loose_;
};

}  // namespace engine
