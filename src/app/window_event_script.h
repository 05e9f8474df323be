#pragma once

#include <SDL.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// A malformed event script: "FILE:LINE: message".
class EventScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Events a touch screen, a mouse and the window manager would send, pushed through SDL's own
// queue so that the window reads them as it reads the system's (a window's touch path cannot be
// driven otherwise on a display without a touch screen). One event a line:
//   FRAME finger down|move|up X Y [FINGER]  X Y from 0 to 1, from the top left, as SDL gives
//   FRAME finger drop FINGER                the screen forgets the finger without an up
//   FRAME mouse down|move|up X Y [touch]    window units; `touch`: SDL's emulation of a touch
//   FRAME focus lost
// FRAME counts the window's frames from 1, never fewer than the line before; FINGER is 0 when
// left out; '#' starts a comment. The script is the touch screen: a finger it put down is held
// until its up or drop.
class WindowEventScript {
 public:
  // Throws EventScriptError naming `name` and the line of the first malformed line.
  static WindowEventScript Parse(std::string_view text, const std::string& name);
  // Reads and parses a regular file; anything unreadable is an EventScriptError too.
  static WindowEventScript Load(const std::string& path);

  // Pushes, in order, the events of frame `frame` (and any earlier ones not yet pushed).
  void PushDue(long frame, Uint32 windowId);
  // Whether the script's touch screen still holds `finger` of `touch`.
  bool Holds(int64_t touch, int64_t finger) const;

  // The touch device the script's fingers are on.
  static constexpr int64_t kTouchId = 1;

 private:
  struct Event {
    long frame = 0;
    enum class Kind { FingerDown, FingerMove, FingerUp, FingerDrop, Mouse, FocusLost } kind;
    Uint32 mouseType = 0;  // for Kind::Mouse
    bool emulated = false;
    float x = 0, y = 0;
    int64_t finger = 0;
  };

  std::vector<Event> events_;
  std::size_t next_ = 0;
  std::set<int64_t> held_;
};

}  // namespace app
