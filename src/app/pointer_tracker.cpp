/*
 * Turns raw mouse and finger calls into a balanced stream of Down, Drag and Up events for the
 * sink. The held flag and the finger map say which presses are open. A move or release without an
 * open press sends nothing, and a second press of an open one first closes it at its last
 * position. The bulk releases go through the ordinary release methods, so the records and the
 * events stay in step.
 */
#include "app/pointer_tracker.h"

#include <vector>

namespace app {

void PointerTracker::Send(engine::PointerEvent::Kind kind, int id, glm::vec2 at) const {
  engine::PointerEvent event;
  event.kind = kind;
  event.pointerId = id;
  event.position = at;
  sink_(event);
}

void PointerTracker::MouseDown(glm::vec2 at) {
  // A release that went missing is given first, so the new press counts as one.
  if (mouseHeld_)
    Send(engine::PointerEvent::Kind::Up, 0, mouseAt_);
  mouseHeld_ = true;
  mouseAt_ = at;
  Send(engine::PointerEvent::Kind::Down, 0, at);
}

void PointerTracker::MouseUp(glm::vec2 at) {
  if (!mouseHeld_)
    return;
  mouseHeld_ = false;
  mouseAt_ = at;
  Send(engine::PointerEvent::Kind::Up, 0, at);
}

void PointerTracker::MouseMove(glm::vec2 at) {
  mouseAt_ = at;
  if (mouseHeld_)
    Send(engine::PointerEvent::Kind::Drag, 0, at);
}

void PointerTracker::FingerDown(int64_t touch, int64_t finger, glm::vec2 at) {
  const auto key = std::make_pair(touch, finger);
  if (auto it = fingers_.find(key); it != fingers_.end()) {
    Send(engine::PointerEvent::Kind::Up, it->second.id, it->second.at);
    fingers_.erase(it);
  }
  // Finds the smallest id no open finger holds: with 1 and 3 in use the search stops at 2. The
  // break skips the loop's own ++id, which would step past the free id.
  int id = 1;
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (const auto& [k, f] : fingers_)
      taken = taken || f.id == id;
    if (!taken)
      break;
  }
  fingers_[key] = {id, at};
  Send(engine::PointerEvent::Kind::Down, id, at);
}

void PointerTracker::FingerMove(int64_t touch, int64_t finger, glm::vec2 at) {
  auto it = fingers_.find({touch, finger});
  if (it == fingers_.end())
    return;
  it->second.at = at;
  Send(engine::PointerEvent::Kind::Drag, it->second.id, at);
}

void PointerTracker::FingerUp(int64_t touch, int64_t finger, glm::vec2 at) {
  auto it = fingers_.find({touch, finger});
  if (it == fingers_.end())
    return;
  Send(engine::PointerEvent::Kind::Up, it->second.id, at);
  fingers_.erase(it);
}

void PointerTracker::ReleaseVanished(
    const std::function<bool(int64_t touch, int64_t finger)>& stillDown) {
  // The keys are collected first because FingerUp erases from the map this loop walks.
  std::vector<std::pair<int64_t, int64_t>> gone;
  for (const auto& [key, f] : fingers_) {
    if (!stillDown(key.first, key.second))
      gone.push_back(key);
  }
  for (const auto& key : gone)
    FingerUp(key.first, key.second, fingers_[key].at);
}

void PointerTracker::ReleaseAll() {
  ReleaseMouse();
  ReleaseVanished([](int64_t, int64_t) { return false; });
}

void PointerTracker::ReleaseMouse() {
  MouseUp(mouseAt_);
}

}  // namespace app
