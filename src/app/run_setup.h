#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/replay_writer.h"
#include "app/run_loop.h"
#include "app/run_plan.h"
#include "app/services.h"
#include "engine/scene/scene_runner.h"

namespace app {

// Registers the game's types and loads `scene` with these overrides for the run `context`; on a
// scene error prints it and returns null (the caller exits with status 2).
std::unique_ptr<engine::SceneRunner> StartScene(
    engine::Context& context, const std::string& scene,
    const std::vector<engine::FieldOverride>& overrides);

// A replay of the run of `plan` that starts now with the settings stored before the scene
// loaded, written to the file `create` makes; throws std::runtime_error when that file or the
// scene file cannot be used.
std::unique_ptr<ReplayWriter> StartRecord(
    const std::function<ReplayWriter::File()>& create, const RunPlan& plan,
    const std::map<std::string, int32_t, std::less<>>& stored);

// Sets a run up in `context` (the run's, current on this thread), the same for the headless
// program and the window, in this order: the generator and the screen of the plan; the touch
// script; the services (the stored settings are read before the scene loads); the scene; then the
// files the run writes as it goes. A step that fails says why on stderr and returns false: the
// program then exits with status 2.
class RunSetup {
 public:
  RunSetup(engine::Context& context, const Options& options, RunPlan plan);
  ~RunSetup();
  RunSetup(const RunSetup&) = delete;
  RunSetup& operator=(const RunSetup&) = delete;

  // The touch script of --input, then the services.
  bool Open();
  // The scene (the window loads it while it opens).
  bool LoadScene();
  // The trace of --trace and the replay of --record.
  bool OpenOutputs();
  // Ends the scene before what it plays through (the window's haptics) goes.
  void EndScene() { runner_.reset(); }

  const RunPlan& plan() const { return plan_; }
  Services& services() { return *services_; }
  engine::SceneRunner& runner() { return *runner_; }
  // The stored level and settings before the scene loaded.
  int levelBefore() const { return levelBefore_; }
  const std::map<std::string, int32_t, std::less<>>& stored() const { return stored_; }
  // The loop's config: the plan's stop conditions, the replay played, the input and the files
  // opened; the caller adds its hooks and hands it to the RunLoop.
  RunConfig& config() { return config_; }

 private:
  engine::Context& context_;
  const Options& options_;
  RunPlan plan_;
  std::unique_ptr<Services> services_;
  int levelBefore_ = 1;
  std::map<std::string, int32_t, std::less<>> stored_;
  std::unique_ptr<engine::SceneRunner> runner_;
  RunConfig config_;
};

}  // namespace app
