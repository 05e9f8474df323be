#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "engine/scene/registry.h"

namespace app {

// What the summary line says of the duel in a scene.
struct DuelSummary {
  std::string result = "none";    // "won", "lost" or "none"
  engine::Json player = nullptr;  // {"hp", "launches", "hits"} once the scene has a duel
  engine::Json bot = nullptr;
};

// One bottle as the trace shows it.
struct BottleState {
  bool present = false;
  float hp = 0;
  float maxHp = 0;
  glm::vec3 pos{0};
  glm::vec3 up{0};
  glm::vec3 vel{0};
  int launches = 0;
  // Deepest overlap with anything solid after the last physics step, in world units.
  float depth = 0;
};

// The duel as the trace and the checks of long runs read it, frame by frame.
struct DuelSnapshot {
  bool started = false;
  bool finished = false;
  bool won = false;
  // The duel's sudden death has begun.
  bool suddenDeath = false;
  BottleState player;
  BottleState bot;
  // The playable box: x between the walls' inner faces, y between the floor's top and the
  // ceiling's underside (all zero while the scene has no arena).
  glm::vec2 arenaMin{0};
  glm::vec2 arenaMax{0};
  // The UI manager's names of the panels on screen, in its field order.
  std::vector<std::string> panels;
};

DuelSummary SummarizeDuel(const engine::Scene& scene);
DuelSnapshot SnapshotDuel(const engine::Scene& scene);
// The flags and both bottles of SnapshotDuel without what costs a query per frame (each bottle's
// depth stays 0, no panels, no arena): for the built-in player, which looks at every frame.
DuelSnapshot BottlesOfDuel(const engine::Scene& scene);
// True once a finish panel is on screen.
bool DuelFinishShown(const engine::Scene& scene);

}  // namespace app
