#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/autoplayer.h"
#include "app/options.h"
#include "app/trace_writer.h"
#include "engine/platform/touch_script.h"
#include "engine/scene/scene_runner.h"

namespace app {

// The folder of the bundled scene, shaders and fonts ($SPINDUEL_ASSETS overrides it).
std::string AssetDir();
// The scene to run when --scene is not given.
std::string DefaultScenePath();

// Registers the game's types and loads the scene of the options; on a scene error prints it and
// returns null (the caller exits with status 2).
std::unique_ptr<engine::SceneRunner> StartScene(const Options& options);

struct RunConfig;
// The touch script and the trace of --input and --trace, into `config`; false, with the reason
// on stderr, when a file cannot be used (the caller exits with status 2).
bool LoadTouches(const Options& options, RunConfig& config);
bool OpenTrace(const Options& options, RunConfig& config);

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

  // Before each frame, once no stop condition holds (the window pumps its events); false stops.
  std::function<bool()> beforeFrame;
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
  long frames() const { return frames_; }
  engine::Scene& scene() const { return runner_.scene(); }
  // The summary line of a run: frames, game time, the duel's result and bottles, the stored
  // level before and after, and the scenes loaded.
  engine::Json Summary(int levelBefore, int levelAfter) const;
  TraceWriter* trace() const { return config_.trace.get(); }

 private:
  using Clock = std::chrono::steady_clock;

  float FrameStep(int fps);
  void Pace(int fps);

  engine::SceneRunner& runner_;
  RunConfig config_;
  std::unique_ptr<Autoplayer> autoplayer_;
  long frames_ = 0;
  Clock::time_point last_;
  Clock::time_point deadline_;
};

}  // namespace app
