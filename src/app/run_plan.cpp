#include "app/run_plan.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "app/asset_dir.h"
#include "app/replay_header.h"
#include "engine/core/log.h"

namespace app {
namespace {

// Without a cap of its own a headless run stops after ten minutes of game time.
constexpr double kDefaultCapSeconds = 600;

// Reads the replay of --replay into `plan`, checked against the scene to be run: its seed,
// screen and overrides are the run's.
bool PlanReplay(const std::string& path, RunPlan& plan) {
  try {
    auto replay = std::make_unique<ReplayReader>(path);
    const ReplayHeader& h = replay->header();
    const std::string scene = SceneFileHash(plan.scene);
    if (scene != h.sceneHash)
      throw ReplayError(path + ": made on another scene file (" + h.sceneHash + ", not " +
                        plan.scene + "'s " + scene + ")");
    plan.seed = h.seed;
    plan.screen = {h.screenWidth, h.screenHeight};
    plan.overrides.clear();
    for (const std::string& text : h.overrides)
      plan.overrides.push_back(engine::ParseOverride(text));
    plan.replay = std::move(replay);
  } catch (const ReplayError& e) {
    std::fprintf(stderr, "spinduel: %s\n", e.what());
    return false;
  } catch (const engine::SceneError& e) {
    std::fprintf(stderr, "spinduel: %s: %s\n", path.c_str(), e.what());
    return false;
  }
  return true;
}

// Each window start is a new duel; the seed is logged and in the summary line, so that one can
// be played again.
uint64_t ClockSeed() {
  const auto seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                          std::chrono::microseconds(1));
  engine::Log::Info("seed " + std::to_string(seed) + " (--seed " + std::to_string(seed) +
                    " plays this duel again)");
  return seed;
}

}  // namespace

std::string DefaultScenePath() {
  return AssetDir() + "/scenes/duel.json";
}

std::optional<RunPlan> PlanRun(const Options& o) {
  RunPlan plan;
  try {
    plan.scene = o.scene.empty() ? DefaultScenePath() : o.scene;
  } catch (const AssetError& e) {
    std::fprintf(stderr, "spinduel: %s\n", e.what());
    return std::nullopt;
  }
  plan.overrides = o.overrides;
  plan.seed = o.seed;
  if (o.headless)
    plan.screen = {o.screenWidth, o.screenHeight};
  if (!o.replay.empty() && !PlanReplay(o.replay, plan))
    return std::nullopt;
  plan.untilFinished = o.untilFinished;
  plan.seconds = o.seconds;
  if (o.headless) {
    // A replay ends with its last frame.
    if (!o.seconds && !o.frames && !plan.replay)
      plan.seconds = kDefaultCapSeconds;
    plan.frames = o.frames;
    return plan;
  }
  // A screenshot is of a given frame: it keeps the fixed default seed and runs on the virtual
  // clock, unpaced, like headless.
  const bool screenshot = !o.screenshot.empty();
  if (!plan.replay && !o.seedGiven && !screenshot)
    plan.seed = ClockSeed();
  const bool openEnded = !o.untilFinished && !o.seconds;
  plan.frames = o.frames ? o.frames : (screenshot && openEnded ? std::optional(1L) : std::nullopt);
  plan.realClock = !screenshot;
  // A person playing, not a scripted or timed run.
  plan.recordsByDefault = !o.noRecord && o.record.empty() && !plan.replay && !screenshot &&
                          !o.frames && !o.seconds && !o.untilFinished && o.input.empty() &&
                          !o.autoplay;
  return plan;
}

}  // namespace app
