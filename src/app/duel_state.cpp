#include "app/duel_state.h"

namespace app {

// The duel's components are not in the game yet: every scene reads as an idle one.
DuelSummary SummarizeDuel(const engine::Scene&) {
  return {};
}

DuelSnapshot SnapshotDuel(const engine::Scene&) {
  return {};
}

bool DuelFinishShown(const engine::Scene&) {
  return false;
}

}  // namespace app
