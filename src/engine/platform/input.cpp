#include "engine/platform/input.h"

#include <algorithm>
#include <deque>
#include <iterator>

#include "engine/core/context.h"
#include "engine/platform/screen.h"

namespace engine {
namespace {

struct State {
  std::deque<PointerEvent> queued;
  std::vector<PointerEvent> thisFrame;
  std::deque<std::string> queuedKeys;
  std::vector<std::string> keysThisFrame;
  int tapKeysHeld = 0;
  int primary = -1;  // id of the primary pointer while it is held
  bool held = false;
  bool pressed = false;
  bool released = false;
  glm::vec2 position{0.0f};
};

// The run's: each run has its own queue and polled state.
State& S() {
  return Context::Current().Get<State>();
}

void Poll(State& s, const PointerEvent& e) {
  if (e.kind == PointerEvent::Kind::Down) {
    // A second Down while a pointer is held changes nothing here, but still reaches the UI through
    // thisFrame.
    if (s.held)
      return;
    s.primary = e.pointerId;
    s.held = s.pressed = true;
    s.position = e.position;
    return;
  }
  if (!s.held || e.pointerId != s.primary)
    return;
  s.position = e.position;
  if (e.kind == PointerEvent::Kind::Up) {
    s.held = false;
    // pressed stays set, so a Down and Up in one batch report both edges with held already false.
    s.released = true;
    s.primary = -1;
  }
}

bool IsTapKey(const std::string& name) {
  return name == "Space" || name == "Return" || name == "Keypad Enter";
}

void QueueKeyTap(PointerEvent::Kind kind) {
  PointerEvent e;
  e.kind = kind;
  e.pointerId = Input::kKeyTapPointerId;
  e.position =
      glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) * 0.5f;
  Input::QueuePointer(e);
}

}  // namespace

void Input::QueuePointer(const PointerEvent& event) {
  S().queued.push_back(event);
}
void Input::QueueKey(const std::string& name) {
  State& s = S();
  s.queuedKeys.push_back(name);
  // Space and Enter held together are one press.
  if (IsTapKey(name) && s.tapKeysHeld++ == 0)
    QueueKeyTap(PointerEvent::Kind::Down);
}
void Input::QueueRecordedKey(const std::string& name) {
  S().queuedKeys.push_back(name);
}
void Input::QueueKeyUp(const std::string& name) {
  State& s = S();
  // The count stops at zero, so a key up with no counted press, as after Reset, queues nothing.
  // With Space and Return held, 2 to 1 is silent and 1 to 0 queues the Up.
  if (IsTapKey(name) && s.tapKeysHeld > 0 && --s.tapKeysHeld == 0)
    QueueKeyTap(PointerEvent::Kind::Up);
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

const std::vector<PointerEvent>& Input::PointerEventsThisFrame() {
  return S().thisFrame;
}

const std::vector<std::string>& Input::KeysThisFrame() {
  return S().keysThisFrame;
}

namespace {

// Moves the first `limit` entries of `from` to `to`, in order; the rest wait for later frames.
template <typename T>
void TakeFront(std::deque<T>& from, std::vector<T>& to, std::size_t limit) {
  to.clear();
  // With 300 queued and a limit of 256, 256 move now and 44 stay for the next call.
  const auto end = from.begin() + static_cast<std::ptrdiff_t>(std::min(limit, from.size()));
  std::move(from.begin(), end, std::back_inserter(to));
  from.erase(from.begin(), end);
}

}  // namespace

void Input::Deliver() {
  State& s = S();
  // The edges last one frame; held and position carry over until an event changes them.
  s.pressed = s.released = false;
  TakeFront(s.queuedKeys, s.keysThisFrame, kMaxEventsPerFrame);
  TakeFront(s.queued, s.thisFrame, kMaxEventsPerFrame);
  for (const PointerEvent& e : s.thisFrame)
    Poll(s, e);
}

}  // namespace engine
