#pragma once

#include <optional>

namespace app {

// Whether the display may blank or lock: not while a duel runs (the player only watches between
// launches, touching nothing for seconds), but on the menus and the pause panel, so that a phone
// left there goes to sleep. SDL's own default, never blanking, is switched off before the
// display opens (window_mode.cpp).
class ScreenBlanking {
 public:
  // After each frame: held off while `duelRunning`, allowed otherwise; the first call and each
  // change are logged with what SDL reports.
  void Follow(bool duelRunning);

 private:
  std::optional<bool> heldOff_;
};

}  // namespace app
