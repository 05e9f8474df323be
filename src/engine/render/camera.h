#pragma once

#include <vector>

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
  Camera();
  ~Camera() override;
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  glm::vec4 backgroundColor{0.1f, 0.1f, 0.12f, 1};
  // When set, the screen is cleared to this material's colour instead.
  Handle<Material> backgroundMaterial;

  // The widest picture it draws, width over height; on a wider screen the picture keeps this
  // aspect, centred between bars (a portrait duel in a landscape window). 0: the whole screen.
  float maxAspect = 0;
  // The narrowest, likewise: on a narrower screen the picture keeps this aspect between bars
  // above and below it (a window taller than any phone). 0: no limit.
  float minAspect = 0;

  // Width over height of what it draws onto: the screen, or the centred part of it that
  // minAspect and maxAspect leave.
  float aspect() const;
  // World to clip space for a picture of width over height `aspect`. The camera looks along its
  // own +z with +x to the right of the screen; OpenGL's eye space looks down -z, so the view flips
  // z (and with it the winding of every triangle).
  glm::mat4 ViewProjection(float aspect) const;
  // Where a world point shows on the screen, in fractions of its width and height from the lower
  // left (outside 0..1 when off screen).
  glm::vec2 WorldToViewport(const glm::vec3& point) const;
  // Where its picture goes on a target of `size` pixels: (x, y, width, height) from the lower
  // left.
  glm::ivec4 PixelRect(glm::ivec2 size) const;

  // The camera tagged "MainCamera", else the first active one; null when there is none.
  static Camera* Main();
  // The same in a given scene (the renderer draws outside any frame).
  static Camera* Main(const Scene& scene);

 private:
  // Every camera of a run, so that Main, asked many times a frame, need not walk the scene.
  struct Cameras {
    std::vector<Camera*> all;
  };
  Cameras& cameras_;
};

}  // namespace engine
