#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/options.h"
#include "app/replay_reader.h"
#include "engine/scene/scene_loader.h"

namespace app {

// What one run does, decided once, before anything starts, from the options and (when a replay
// is played) from the replay's header. The options stay as they were given; the rest of the
// program reads this.
struct RunPlan {
  std::string scene;  // the file: --scene, or the bundled duel
  std::vector<engine::FieldOverride> overrides;
  uint64_t seed = 1;
  // The screen the game lays out: headless, --screen or the replay's; in the window, the
  // replay's (watched at the size it was played at), or zero for the window's own.
  glm::ivec2 screen{0};
  // The replay to play, checked whole; RunSetup hands it on to the loop.
  std::unique_ptr<ReplayReader> replay;

  // When to stop and which clock runs (as in RunConfig).
  std::optional<long> frames;
  std::optional<double> seconds;
  bool untilFinished = false;
  bool realClock = false;
  // Window play keeps a replay of its own.
  bool recordsByDefault = false;
};

// The scene to run when --scene is not given.
std::string DefaultScenePath();

// The plan of the run `options` ask for; nullopt, with the reason on stderr, when the replay to
// play cannot be (the caller exits with status 2).
std::optional<RunPlan> PlanRun(const Options& options);

}  // namespace app
