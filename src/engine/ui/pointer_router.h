#pragma once

#include <unordered_map>

#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"

namespace engine {

class Component;
class Graphic;

// Hands the frame's pointer events to the UI (frame step 2). A press goes to the topmost raycast
// target under it (later siblings draw over earlier ones, higher canvases over lower, screen space
// over world space), then up its parents to the first enabled press handler; that component gets
// the pointer's drags and release wherever they happen. Hidden panels take nothing.
class PointerRouter : public SceneSystem {
 public:
  explicit PointerRouter(Scene& scene) : scene_(scene) {}

  void DeliverInput() override;
  // Routes one event now (tests, and DeliverInput for each queued event).
  void Route(const PointerEvent& event);

  // The topmost graphic catching a press at this screen point, or null.
  Graphic* RaycastTop(const glm::vec2& screenPoint) const;
  // The component holding this pointer's press, or null.
  Component* PressTarget(int pointerId) const;

 private:
  Scene& scene_;
  std::unordered_map<int, Handle<Component>> pressed_;
};

}  // namespace engine
