#include "app/duel_state.h"

#include "presentation/ui_manager.h"

namespace app {
namespace {

const UIManager* FindUi(const engine::Scene& scene) {
  return scene.FindComponent<UIManager>();
}

}  // namespace

DuelSummary SummarizeDuel(const engine::Scene&) {
  return {};
}

DuelSnapshot SnapshotDuel(const engine::Scene& scene) {
  DuelSnapshot s;
  if (const UIManager* ui = FindUi(scene))
    s.panels = ui->ShownPanels();
  return s;
}

bool DuelFinishShown(const engine::Scene& scene) {
  const UIManager* ui = FindUi(scene);
  if (!ui)
    return false;
  for (const std::string& panel : ui->ShownPanels()) {
    if (panel == "gameWinMenu" || panel == "gameLoseMenu")
      return true;
  }
  return false;
}

}  // namespace app
