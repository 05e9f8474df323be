#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "duel/bot_controller.h"
#include "duel/player_controller.h"
#include "engine/core/log.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_runner.h"
#include "support/temp_dir_support.h"

namespace progression_test {

// The real duel scene over a settings file in a fresh temporary folder (removed at the end),
// with in-memory analytics and haptics, stepped at 60 frames per second. The settings are
// written on a worker, as in window play, or on the game's thread, as headless.
class Duel {
 public:
  explicit Duel(bool writesOnWorker = true);
  ~Duel();
  Duel(const Duel&) = delete;
  Duel& operator=(const Duel&) = delete;

  // Writes `settings` to the file (nothing when empty), then loads the scene with `overrides`
  // ("path:Type.field=value").
  void Load(const std::string& settings, const std::vector<std::string>& overrides = {});
  engine::Scene& scene() { return runner_->scene(); }
  PlayerController& player() { return *PlayerController::Instance(); }
  BotController& bot() { return *BotController::Instance(); }
  void Frames(int count);
  // A press and its release, a frame each.
  void Tap();
  // What a new run would read from the settings file once the write the game started in the
  // background, if any, has landed.
  int StoredInt(const std::string& key, int fallback) const;
  // What a new run would read from the settings file this moment, waiting for nothing.
  int OnDisk(const std::string& key, int fallback) const;
  const std::string& dir() const { return dir_.path(); }

 private:
  test_support::TempDir dir_;
  std::string settingsPath_;
  bool writesOnWorker_;
  engine::Analytics analytics_;
  engine::Haptics haptics_;
  engine::LogLevel printLevel_;
  std::unique_ptr<engine::SettingsStore> settings_;
  std::unique_ptr<engine::SceneRunner> runner_;
};

// The bundled duel scene as JSON, and a scene written to `dir` under `name`.
nlohmann::json DuelScene();
std::string WriteScene(const std::string& dir, const std::string& name, const nlohmann::json& j);

// An autoplayed headless run of the program itself, to its finish: its trace, one JSON record per
// frame, without the analytics lines (they carry the wall clock).
std::vector<std::string> TraceOf(const std::string& dir, const std::string& scene,
                                 const std::string& settings, int seed);

}  // namespace progression_test
