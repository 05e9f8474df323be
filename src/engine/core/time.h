#pragma once

#include <cstdint>

namespace engine {

// Game time of the running scene. The scene's frame loop writes it; components read it.
// While physics steps run, DeltaTime() is the fixed step, as every physics-step hook expects.
class Time {
 public:
  static float DeltaTime() { return s_inPhysicsStep ? s_fixedDeltaTime : s_deltaTime; }
  static float FrameDeltaTime() { return s_deltaTime; }
  // This frame's step before the time scale: what a menu shown over a stopped game animates by.
  static float UnscaledDeltaTime() { return s_unscaledDeltaTime; }
  static float FixedDeltaTime() { return s_fixedDeltaTime; }
  static void SetFixedDeltaTime(float seconds) { s_fixedDeltaTime = seconds; }
  static float TimeScale() { return s_timeScale; }
  static void SetTimeScale(float scale) { s_timeScale = scale < 0 ? 0 : scale; }
  // Scaled game time since the scene was loaded, at the start of this frame's work.
  static double Now() { return s_now; }
  // Unscaled time since the process started its frames: what keeps going through a pause.
  static double UnscaledNow() { return s_unscaledNow; }
  static int64_t FrameCount() { return s_frameCount; }
  static int TargetFrameRate() { return s_targetFrameRate; }
  static void SetTargetFrameRate(int fps) { s_targetFrameRate = fps; }
  static bool InPhysicsStep() { return s_inPhysicsStep; }

  // Frame steps are capped so a stall (a debugger, a slow disk) cannot blow up the physics.
  static constexpr float kMaxFrameStep = 0.1f;

  // Back to the state of a fresh process (tests, scene reload keeps the clock running).
  static void Reset();

 private:
  friend class Scene;
  static inline float s_deltaTime = 0;
  static inline float s_unscaledDeltaTime = 0;
  static inline float s_fixedDeltaTime = 0.02f;
  static inline float s_timeScale = 1;
  static inline double s_now = 0;
  static inline double s_unscaledNow = 0;
  static inline int64_t s_frameCount = 0;
  static inline int s_targetFrameRate = 60;
  static inline bool s_inPhysicsStep = false;
};

inline void Time::Reset() {
  s_deltaTime = 0;
  s_unscaledDeltaTime = 0;
  s_fixedDeltaTime = 0.02f;
  s_timeScale = 1;
  s_now = 0;
  s_unscaledNow = 0;
  s_frameCount = 0;
  s_targetFrameRate = 60;
  s_inPhysicsStep = false;
}

}  // namespace engine
