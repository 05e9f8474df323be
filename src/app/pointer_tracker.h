#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <glm/vec2.hpp>

#include "engine/platform/input.h"

namespace app {

// The window's pointers as the game sees them: mouse button 1 is pointer 0, each finger gets the
// smallest free id from 1 up for as long as it touches. A press whose release never comes (the
// window lost focus, the mouse left it, the system dropped a finger) is released here with an
// Up, so the touch surface never keeps tracking a dead pointer and ignoring every later press.
class PointerTracker {
 public:
  using Sink = std::function<void(const engine::PointerEvent&)>;
  explicit PointerTracker(Sink sink) : sink_(std::move(sink)) {}

  void MouseDown(glm::vec2 at);
  void MouseUp(glm::vec2 at);
  void MouseMove(glm::vec2 at);
  bool MouseHeld() const { return mouseHeld_; }

  void FingerDown(int64_t touch, int64_t finger, glm::vec2 at);
  void FingerMove(int64_t touch, int64_t finger, glm::vec2 at);
  void FingerUp(int64_t touch, int64_t finger, glm::vec2 at);
  // Releases every finger that `stillDown(touch, finger)` says is gone.
  void ReleaseVanished(const std::function<bool(int64_t touch, int64_t finger)>& stillDown);

  // Focus lost: everything held is released where it was last seen.
  void ReleaseAll();
  // The mouse left the window: its press is released.
  void ReleaseMouse();

 private:
  struct Finger {
    int id;
    glm::vec2 at;
  };
  void Send(engine::PointerEvent::Kind kind, int id, glm::vec2 at) const;

  Sink sink_;
  bool mouseHeld_ = false;
  glm::vec2 mouseAt_{0.0f};
  std::map<std::pair<int64_t, int64_t>, Finger> fingers_;
};

}  // namespace app
