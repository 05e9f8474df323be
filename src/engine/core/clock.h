#pragma once

#include <cstdint>

namespace engine {

// The game time of one run: what Time reads and the running scene's frames write. A reload keeps
// it running; a new run starts a new one.
struct Clock {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  double now = 0;
  double unscaledNow = 0;
  int64_t frameCount = 0;
  int targetFrameRate = 60;
  bool inPhysicsStep = false;
};

}  // namespace engine
