#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Registry;
}

// Brings a panel in each time it is switched on: it fades up from clear and slides in from
// below over `duration` seconds. Only the drawing moves: the panel is shown, and takes presses,
// from the moment it is switched on.
class PanelFade : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::CanvasGroup> group;
  engine::Handle<engine::RectTransform> slide;  // may be empty: fade only
  float duration = 0.3f;
  float slideDistance = 120;  // canvas units
  // A panel shown over a stopped game (the pause) comes in on real time.
  bool unscaledTime = false;

  void OnCreate() override;
  void OnEnable() override;
  void OnFrame() override;

 private:
  void Apply(float t);
  glm::vec2 m_Rest{0.0f};
  float m_Elapsed = 0;
};
