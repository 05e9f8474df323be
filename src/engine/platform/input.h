#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// A pointer event from the platform: mouse button 1 is pointer 0, each touch finger has its own
// id; positions in pixels from the lower-left corner of the screen.
struct PointerEvent {
  enum class Kind { Down, Drag, Up };
  Kind kind = Kind::Down;
  int pointerId = 0;
  glm::vec2 position{0.0f};
};

// Platform input of the run on this thread: the window loop or a touch script queues events;
// frame step 2 hands them to the UI and updates the polled state.
class Input {
 public:
  // Space and Enter ("Space", "Return", "Keypad Enter") also tap for a keyboard player: while one
  // is held, this pointer is down at the middle of the screen, taking the path of any press.
  static constexpr int kKeyTapPointerId = 1000;
  // A frame takes at most this many pointer events (and as many keys), far more than ten fingers
  // and a mouse make in a frame; the rest are delivered in order in the frames after, so a flood
  // (a script of a million clicks at one instant) is spread out rather than handled in one frame,
  // and nothing of it is lost or reordered.
  static constexpr std::size_t kMaxEventsPerFrame = 256;

  static void QueuePointer(const PointerEvent& event);
  // A key went down; QueueKeyUp when it is let go (only the tapping keys need it).
  static void QueueKey(const std::string& name);
  static void QueueKeyUp(const std::string& name);
  // A key press as a replay recorded it: the key alone, since the tap's pointer events were
  // recorded on their own.
  static void QueueRecordedKey(const std::string& name);

  // Polled state of the primary pointer and the keyboard, as of this frame. The primary pointer
  // is the one pressed while no other was held (the mouse, or the first finger down).
  static bool PointerHeld();
  static bool PointerPressedThisFrame();
  static bool PointerReleasedThisFrame();
  static glm::vec2 PointerPosition();
  static bool KeyPressedThisFrame(const std::string& name);
  // Every pointer event of this frame, in the order it happened (the UI routes them).
  static const std::vector<PointerEvent>& PointerEventsThisFrame();
  // The keys pressed this frame, in order.
  static const std::vector<std::string>& KeysThisFrame();

  // Frame step 2: takes the queued events (up to kMaxEventsPerFrame of each kind) and updates the
  // polled state; the scene's UI then routes PointerEventsThisFrame(). The runner calls it between
  // the halves of a frame.
  static void Deliver();
};

}  // namespace engine
