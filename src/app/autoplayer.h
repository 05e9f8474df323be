#pragma once

#include "engine/core/scene.h"

namespace app {

// The built-in player of --autoplay. Its rule: tap once to start; then tap whenever its bottle's
// up axis points within kAimDegrees of the opponent, at most once per kMinTapGap seconds of game
// time; stop once the duel is finished. A tap is a press in one frame and its release in the next,
// at the middle of the screen.
class Autoplayer {
 public:
  static constexpr float kAimDegrees = 12.0f;
  static constexpr double kMinTapGap = 0.3;

  // Called before each frame runs; queues platform pointer events for it.
  void BeforeFrame(const engine::Scene& scene);

 private:
  bool pressed_ = false;
  double lastTap_ = -1e9;
};

}  // namespace app
