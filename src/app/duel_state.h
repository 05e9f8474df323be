#pragma once

#include <string>

#include "engine/core/scene.h"
#include "engine/scene/registry.h"

namespace app {

// What the summary line says of the duel in a scene.
struct DuelSummary {
  std::string result = "none";    // "won", "lost" or "none"
  engine::Json player = nullptr;  // {"hp", "launches", "hits"} once the scene has a duel
  engine::Json bot = nullptr;
};

DuelSummary SummarizeDuel(const engine::Scene& scene);
// True once a finish panel is on screen.
bool DuelFinishShown(const engine::Scene& scene);

}  // namespace app
