#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/material.h"

namespace engine {

class Registry;

class Scene;

// A perspective camera. Plain data: headless runs carry it, the window renderer draws with it.
class Camera : public Component {
 public:
  static void Register(Registry& registry);
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  glm::vec4 backgroundColor{0.1f, 0.1f, 0.12f, 1};
  // When set, the screen is cleared to this material's colour instead.
  Handle<Material> backgroundMaterial;

  // Width over height of what it draws onto: the screen.
  float aspect() const;

  // The camera tagged "MainCamera", else the first active one; null when there is none.
  static Camera* Main();
  // The same in a given scene (the renderer draws outside any frame).
  static Camera* Main(const Scene& scene);
};

}  // namespace engine
