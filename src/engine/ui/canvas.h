#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

class RectTransform;

// The root of a UI tree. Screen-space canvases cover the screen (origin lower left, y up) and draw
// on top of the scene; world-space canvases lie in the plane of their object's transform.
class Canvas : public Component {
 public:
  static void Register(Registry& registry);
  enum class RenderMode { ScreenSpace, WorldSpace };

  RenderMode renderMode = RenderMode::ScreenSpace;
  // Higher orders draw on top and take presses first; equal orders keep scene order.
  int sortingOrder = 0;
  // Screen space: the screen size the layout was made for. When its x is set, canvas units are
  // scaled so that this width fills the screen width, or this height the screen height when
  // that is smaller (a screen wider than the reference); (0, 0) keeps one unit per pixel.
  glm::vec2 referenceResolution{0.0f};

  // Pixels per canvas unit (screen space), 1 for world space.
  float ScaleFactor() const;
  // The size of the whole canvas in its own units: the screen for screen space, the rect of the
  // canvas object's RectTransform for world space.
  glm::vec2 Size() const;
  // The canvas this object belongs to: the outermost Canvas among it and its parents.
  static Canvas* RootOf(const SceneObject& object);

  void OnCreate() override;
};

}  // namespace engine
