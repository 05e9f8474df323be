#pragma once

namespace engine {
class Scene;
}

namespace app {

// What the window's back keys (Escape, and Back on phones) and a lost focus mean for a duel.
// They take effect after the frame in which they came, so that the pointer releases and keys of
// that frame reach the game first and land in its replay. In a running duel Back pauses and
// resumes and a lost focus pauses; on the menus and the finish panels Back quits, as closing the
// window does.
class PauseControl {
 public:
  // True while the scene's pause menu holds the game.
  static bool Paused();
  // After each frame: false once the player asked to quit (Back outside a duel, or the pause
  // panel's quit button).
  static bool AfterFrame(engine::Scene& scene, bool focusLost);
};

}  // namespace app
