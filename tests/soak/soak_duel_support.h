#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/registry.h"

namespace soak {

// Screen of every soak duel: the headless program's default.
constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 1920;

// How one soak duel ended.
struct SoakDuelResult {
  bool ok = true;
  std::string failure;          // the first broken rule, with the frame and time
  long frames = 0;              // frames run and checked
  double time = 0;              // game time at the end
  std::string result = "none";  // "won", "lost" or "none" (cut off by the cap)
  // The bottles as the summary line shows them at the end: hp, launches, hits.
  engine::Json player = nullptr;
  engine::Json bot = nullptr;
};

// One duel of the real scene, run exactly as `spinduel --headless --seed SEED --input SCRIPT
// --until-finished --seconds CAP` runs it, on an empty settings store, with every frame checked
// by DuelChecker and floating-point invalid operations trapped while the game's frames run.
SoakDuelResult PlaySoakDuel(const std::string& scenePath, uint64_t seed, const std::string& script,
                            double capSeconds);

// What a failing duel prints: its seed, the command that replays it, and the script itself
// (also written beside the temporary files, so it can be handed to --input as it stands).
std::string ReplayNote(uint64_t seed, const std::string& script, double capSeconds);

// What a shell command prints on its standard output.
std::string CommandOutput(const std::string& command);

// The bundled duel scene of this source tree.
std::string DuelScenePath();

}  // namespace soak
