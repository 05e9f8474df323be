#include "engine/platform/input.h"

#include <algorithm>

namespace engine {
namespace {

struct State {
  std::vector<PointerEvent> queued;
  std::vector<std::string> queuedKeys;
  std::vector<std::string> keysThisFrame;
  bool held = false;
  bool pressed = false;
  bool released = false;
  glm::vec2 position{0.0f};
};

State& S() {
  static State state;
  return state;
}

}  // namespace

void Input::QueuePointer(const PointerEvent& event) {
  S().queued.push_back(event);
}
void Input::QueueKey(const std::string& name) {
  S().queuedKeys.push_back(name);
}
bool Input::PointerHeld() {
  return S().held;
}
bool Input::PointerPressedThisFrame() {
  return S().pressed;
}
bool Input::PointerReleasedThisFrame() {
  return S().released;
}
glm::vec2 Input::PointerPosition() {
  return S().position;
}

bool Input::KeyPressedThisFrame(const std::string& name) {
  const auto& keys = S().keysThisFrame;
  return std::find(keys.begin(), keys.end(), name) != keys.end();
}

void Input::Reset() {
  S() = State();
}

void DeliverPlatformInput(Scene&) {
  // Placeholder until the UI layer routes pointer events; keeps the polled state honest.
  State& s = S();
  s.pressed = s.released = false;
  s.keysThisFrame.swap(s.queuedKeys);
  s.queuedKeys.clear();
  for (const PointerEvent& e : s.queued) {
    if (e.pointerId != 0)
      continue;
    s.position = e.position;
    if (e.kind == PointerEvent::Kind::Down)
      s.held = s.pressed = true;
    if (e.kind == PointerEvent::Kind::Up) {
      s.held = false;
      s.released = true;
    }
  }
  s.queued.clear();
}

}  // namespace engine
