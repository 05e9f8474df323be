#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/autoplayer.h"
#include "app/replay_reader.h"
#include "app/replay_writer.h"
#include "app/trace_writer.h"
#include "engine/platform/touch_script.h"
#include "engine/scene/scene_runner.h"

namespace app {

// The frames of one run, the same for the headless program, the window and the long-run checks:
// the clock, input (platform events, a touch script, the built-in player), when to stop, and the
// trace. What differs between them is set here.
class RunLoop;

struct RunConfig {
  // Stop before a frame once this many frames ran, once game time reached `seconds`, or (with
  // `untilFinished`) once a finish panel shows.
  std::optional<long> frames;
  std::optional<double> seconds;
  bool untilFinished = false;
  // Virtual clock: every frame is one tick of the target frame rate. Real clock: a frame is the
  // time since the last one (the first is one tick), and frames are paced to the target rate.
  bool realClock = false;

  std::optional<engine::TouchScript> touches;
  bool autoplay = false;
  std::unique_ptr<TraceWriter> trace;
  // Writes each frame's step and input as a replay.
  std::unique_ptr<ReplayWriter> record;
  // Plays a replay: its steps and input make the frames (paced by the steps over `speed` on a
  // real clock), and the run stops after its last frame.
  std::unique_ptr<ReplayReader> replay;
  double speed = 1;

  // Before each frame, once no stop condition holds (the window pumps its events); false stops.
  std::function<bool()> beforeFrame;
  // True while the game is paused (window play): such a frame still runs, so that the pause
  // panel takes its presses and animates, but game time stands still, the built-in player
  // waits, and the frame is neither recorded nor traced nor counted among the duel's frames
  // (`frames` still counts it, as a frame drawn).
  std::function<bool()> paused;
  // After each frame and its trace record (the window draws, the checks look); false stops.
  std::function<bool(RunLoop&)> afterFrame;
};

class RunLoop {
 public:
  RunLoop(engine::SceneRunner& runner, RunConfig config);

  // Runs frames until a stop condition holds or a hook says stop; returns the frames run.
  long Run();
  // True when a stop condition holds now.
  bool Done() const;
  // The duel's frames: those run while not paused.
  long frames() const { return frames_; }
  engine::Scene& scene() const { return runner_.scene(); }
  // The summary line of a run: frames, game time, the duel's result and bottles, the stored
  // level before and after, and the scenes loaded.
  engine::Json Summary(int levelBefore, int levelAfter) const;
  TraceWriter* trace() const { return config_.trace.get(); }
  ReplayWriter* record() const { return config_.record.get(); }
  // True when the replay being played could not be read on (the run stopped there, the reason
  // on stderr; the caller exits with status 2).
  bool replayFailed() const { return replayFailed_; }

 private:
  using Clock = std::chrono::steady_clock;

  float FrameStep(int fps);
  void Pace(double seconds);

  engine::SceneRunner& runner_;
  RunConfig config_;
  std::unique_ptr<Autoplayer> autoplayer_;
  long frames_ = 0;
  long pausedFrames_ = 0;
  bool replayFailed_ = false;
  Clock::time_point last_;
  Clock::time_point deadline_;
};

}  // namespace app
