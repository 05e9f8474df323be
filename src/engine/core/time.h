#pragma once

#include <cstdint>

#include "engine/core/context.h"

namespace engine {

// Game time of the running scene: the clock of the run on this thread. The scene's frame loop
// writes it; components read it. While physics steps run, DeltaTime() is the fixed step, as
// every physics-step hook expects.
class Time {
 public:
  static float DeltaTime() {
    const Clock& c = RunClock();
    return c.inPhysicsStep ? c.fixedDeltaTime : c.deltaTime;
  }
  static float FrameDeltaTime() { return RunClock().deltaTime; }
  // This frame's step before the time scale: what a menu shown over a stopped game animates by.
  static float UnscaledDeltaTime() { return RunClock().unscaledDeltaTime; }
  static float FixedDeltaTime() { return RunClock().fixedDeltaTime; }
  static void SetFixedDeltaTime(float seconds) { RunClock().fixedDeltaTime = seconds; }
  static float TimeScale() { return RunClock().timeScale; }
  static void SetTimeScale(float scale) { RunClock().timeScale = scale < 0 ? 0 : scale; }
  // Scaled game time since the scene was loaded, at the start of this frame's work.
  static double Now() { return RunClock().now; }
  // Unscaled time since the process started its frames: what keeps going through a pause.
  static double UnscaledNow() { return RunClock().unscaledNow; }
  static int64_t FrameCount() { return RunClock().frameCount; }
  static int TargetFrameRate() { return RunClock().targetFrameRate; }
  static void SetTargetFrameRate(int fps) { RunClock().targetFrameRate = fps; }
  static bool InPhysicsStep() { return RunClock().inPhysicsStep; }

  // Frame steps are capped so a stall (a debugger, a slow disk) cannot blow up the physics.
  static constexpr float kMaxFrameStep = 0.1f;

 private:
  static Clock& RunClock() { return Context::Current().clock; }
};

}  // namespace engine
